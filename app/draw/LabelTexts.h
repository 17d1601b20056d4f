#pragma once
// The main window's labels have no picture of their own: they lie transparent over the panel,
// and their look is where their texts go, in which colours. Each function gives the texts in
// drawing order for a label of width x height pixels; the front end measures texts in the
// window's font and draws them.
//
// Threading: any thread (plain data).

#include "app/draw/UiText.h"

#include <array>
#include <string>

namespace kv {

// Raised label: a copy in `light` one pixel down and right, then the text in `text`, both from
// the top-left corner; each is clipped one pixel short of the far edges, so a label fits a text
// measured as w x h with a size of (w + 1) x (h + 1).
std::array<TTextDraw, 2> RaisedLabelTexts(int width, int height, const std::string& text,
                                          TColor light, TColor textColor);

// Where an auto-sized raised label lies for a text measured as textWidth x textHeight:
// `anchorX` is its left edge, or its right edge (exclusive) when right-aligned.
TRect RaisedLabelPlace(int anchorX, int top, int textWidth, int textHeight, bool rightAligned);

// The blinking decision line: its text centred in `color` while shown, nothing while hidden.
// The text is shown and hidden by turns every BlinkPeriodMs while the label is visible,
// starting shown each time it appears.
constexpr int BlinkPeriodMs = 500;
TTextDraw BlinkLabelText(int width, int height, const std::string& text, TColor color, bool shown);

// The notice of a machine without a serial port: its lines centred in `color`.
TTextDraw NoticeText(int width, int height, const std::string& text, TColor color);

}  // namespace kv
