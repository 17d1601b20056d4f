#pragma once
// The one-pixel 3-D edge of the main window's panel and progress bar, and the panel's picture.
//
// A raised edge is light along the top and left, dark along the bottom and right; a lowered one
// the other way round. The dark (raised) or light (lowered) colour wins the top-right and the
// bottom-left corner pixels.
//
// Threading: any thread for RGB colours; system colours are resolved on the GUI thread
// (skin/draw/KR_TYPE.h).

#include "skin/draw/KR_GDI.h"

namespace kv {

struct TBevelColors {
    TColor Light = clWhite;
    TColor Dark = clGray;
};

// Draws the edge along r's outermost pixels (right and bottom exclusive).
void DrawBevel(TKRBitmap& image, const TRect& r, const TBevelColors& colors, bool raised);

// The main panel: `face` inside a lowered outer and a raised inner edge, one pixel each.
TKRBitmap PaintBevelPanel(int width, int height, const TBevelColors& colors, TColor face);

}  // namespace kv
