#pragma once
// The progress bar of the main window: a lowered edge around `Face`, a raised bar in `Bar`
// from the left for the share done (the inside's width times Percent / 100, rounded down), and
// "<Percent>%" centred over the inside in `Text`.
//
// Threading: any thread for RGB colours; system colours are resolved on the GUI thread.

#include "app/draw/BevelPicture.h"
#include "app/draw/UiText.h"

#include <cstdint>

namespace kv {

// The share done, 0..100, rounded down; a position at or past the maximum is done, and a
// maximum of 0 means nothing is done yet.
int PercentDone(std::uint32_t maximum, std::uint32_t position);

struct TPercentBarLook {
    int Width = 0;
    int Height = 0;
    int Percent = 0;  // 0..100; clamped
    TBevelColors Bevel;
    TColor Face = RGB(240, 240, 240);
    TColor Bar = clRed;
    TColor Text = clBlack;
};

TKRBitmap PaintPercentBar(const TPercentBarLook& look);
TTextDraw PercentBarText(const TPercentBarLook& look);

}  // namespace kv
