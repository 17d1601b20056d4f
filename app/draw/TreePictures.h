#pragma once
// The node pictures of the device tree, TreeImageSide pixels square.
//
// Image numbers are the catalogue's: 0 the central-station category, 17 / 18 a category closed /
// selected, 21 / 22 a model / a selected model. Any other number gives a picture that is all
// transparent. Transparent pixels hold TreeImageTransparent, a colour no picture uses: a front
// end turns it into its own transparency (an alpha channel, an image list's mask).
//
// Threading: any thread.

#include "skin/draw/KR_GDI.h"

namespace kv {

constexpr int TreeImageSide = 16;
constexpr TColor TreeImageTransparent = RGB(255, 0, 255);

TKRBitmap PaintTreeImage(int index);

}  // namespace kv
