#pragma once
// The main window's own controls on a device context: the pictures and texts of app/draw (the
// same the Qt window shows), made at 100 % and enlarged to the window's scale (KRScale.h), with
// their texts drawn by GDI at that scale in the font selected into the context. Sizes are device
// pixels.
// Texts are UTF-8. Threading: UI thread only.

#include "app/draw/UiText.h"
#include "skin/draw/KRScale.h"

#include <windows.h>
#include <commctrl.h>

#include <string>

namespace kv {

void DrawUiText(HDC dc, const TTextDraw& text, TScale scale);

void DrawPanel(HDC dc, SIZE size, TScale scale);
void DrawPercentBar(HDC dc, SIZE size, int percent, TScale scale);
void DrawRaisedLabel(HDC dc, SIZE size, const std::string& text, TScale scale);
// The raised label's place for its text in the font selected into dc: anchorX is its left
// edge, or its right edge (exclusive) when right-aligned.
RECT LabelPlaceForText(HDC dc, int anchorX, int top, const std::string& text, bool rightAligned,
                       TScale scale);
void DrawBlinkLabel(HDC dc, SIZE size, const std::string& text, COLORREF color, bool shown,
                    TScale scale);
void DrawNotice(HDC dc, SIZE size, const std::string& text, TScale scale);

// The catalogue's node images by their numbers, in one image list of the scale's size (the
// tree's window colour behind their edges); made once per scale, never freed.
HIMAGELIST TreeImageList(TScale scale);

}  // namespace kv
