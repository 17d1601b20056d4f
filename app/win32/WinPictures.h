#pragma once
// The main window's own controls on a device context: the pictures and texts of app/draw (the
// same the Qt window shows), blitted whole-number times bigger at the window's scale, with their
// texts drawn by GDI in the font selected into the context. Sizes are device pixels.
// Texts are UTF-8. Threading: UI thread only.

#include "app/draw/UiText.h"

#include <windows.h>
#include <commctrl.h>

#include <string>

namespace kv {

void DrawUiText(HDC dc, const TTextDraw& text, int scale);

void DrawPanel(HDC dc, SIZE size, int scale);
void DrawPercentBar(HDC dc, SIZE size, int percent, int scale);
void DrawRaisedLabel(HDC dc, SIZE size, const std::string& text, int scale);
// The raised label's place for its text in the font selected into dc: anchorX is its left
// edge, or its right edge (exclusive) when right-aligned.
RECT LabelPlaceForText(HDC dc, int anchorX, int top, const std::string& text, bool rightAligned,
                       int scale);
void DrawBlinkLabel(HDC dc, SIZE size, const std::string& text, COLORREF color, bool shown,
                    int scale);
void DrawNotice(HDC dc, SIZE size, const std::string& text, int scale);

// The catalogue's node images by their numbers, in one image list of the scale's size; made once
// per scale, never freed.
HIMAGELIST TreeImageList(int scale);

}  // namespace kv
