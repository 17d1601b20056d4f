#pragma once
// KRFormC: the caption art of the skinned form and the glyphs of its system menu.
//
// PaintCaptionBar draws the 29-row caption bar across a given width in one of five looks
// (the ordinal of TKindCaption: 0 plain, 1 simple, 2 emblem, 3 points, 4 lines; any other value
// plain), active or inactive; the rich looks (1..4) also carry the caption's two sides down to
// row 38, into the window frame. The rich bar is composed in a 16-bit 5-6-5 image first, so its
// colours are those of that format; the plain bar and the sides are drawn straight.
//
// BuildMenuGlyph makes a 16 x 16 picture in the menu colour and draws a glyph on it; every
// colour lands on the nearest entry of the standard 16-colour palette, so a front end may keep
// it as a 16-colour bitmap.
//
// Pure drawing on the kit's pictures; no state. Threading: GUI thread (system colours are read there).

#include "skin/draw/KR_GDI.h"

#include <array>
#include <cstdint>

namespace kv {

enum TMenuGlyph : std::uint8_t { mgNone, mgClose, mgHelp, mgMaximize, mgMinimize, mgRestore };

constexpr int kCaptionHeight = 29;

// buttonCount (0..4) is the number of visible caption buttons; only the simple look uses it.
void PaintCaptionBar(TKRBitmap& canvas, int width, std::uint8_t kind, bool inactive,
                     std::uint8_t buttonCount);

// The 16 x 16 glyph; plain for mgNone and unknown values. The close and help glyphs look the
// same enabled or not.
TKRBitmap MenuGlyphPicture(bool enabled, TMenuGlyph glyph);

// The standard 16-colour palette of the menu glyphs, in its classic order.
const std::array<TColor, 16>& MenuGlyphColors();

// The entry of that palette nearest to a colour.
int NearestPaletteIndex(TColor color);

}  // namespace kv
