#pragma once
// The caption pictures behind KRFormC, one set for the active and one for the inactive caption.
// Every picture is 29 rows high and stored column by column: pixel (x, y) is entry x*29 + y.
// Built once, on first use.
//
// Threading: GUI thread (the first use builds shared tables without a lock).

#include "skin/draw/KR_TYPE.h"

#include <array>
#include <vector>

namespace kv {

constexpr int kCaptionRows = 29;

struct TCaptionPicture {
    int Columns = 0;
    std::vector<TColor> Pixels;

    TColor At(int x, int y) const { return Pixels[static_cast<std::size_t>(x * kCaptionRows + y)]; }
};

struct TCaptionArt {
    TCaptionPicture LeftEnd;   // 45 columns; column 44 is the blue band's fill
    TCaptionPicture RightEnd;  // 45 columns; column 0 is the light area's fill
    TCaptionPicture Slope;     // 46 columns, the kcSimple joint
    TCaptionPicture Emblem;    // 50 columns each, the joints of the three ornament looks
    TCaptionPicture Points;
    TCaptionPicture Lines;
    TCaptionPicture Plain;     // 32 columns: 0..15 left end, 16..31 right end, 15 the fill
    // The outer five columns of the bottom row on each side (left: columns 0..4, right: the
    // last five, left to right), which the side continuations carry down into the frame.
    std::array<TColor, 5> LeftBevel;
    std::array<TColor, 5> RightBevel;
};

const TCaptionArt& CaptionArt(bool inactive);

}  // namespace kv
