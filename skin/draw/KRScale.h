#pragma once
// The display scale a window of the kit is drawn at, and the pictures at that scale.
//
// A scale is the system's figure, dots per inch, 96 being 100 %; any figure of 96 or more is
// taken, whole factors (192, 288) and the others alike (120, 144, 168). Every length and place
// of the kit's 100 % layout is multiplied by it and rounded to the nearest device pixel, halves
// away from zero, as the system's MulDiv rounds.
//
// A window of the kit takes the scale of its monitor, unless it would then be larger than the
// monitor's work area: then it takes the largest of the system's steps (25 %) below that fits,
// and 100 % when none does.
//
// Pictures are made at 100 % and enlarged by area: each device pixel is the average of the part
// of the 100 % picture it covers. At a whole factor that is every pixel a square block of its
// own colour, the kit's pixel look; at another factor a pixel that a picture edge crosses takes
// the mix of both sides, so every line keeps one weight and every place its exact scale.
//
// Pure arithmetic. Threading: any.

#include "skin/draw/KR_GDI.h"

namespace kv {

class TScale {
public:
    static constexpr int BaseDpi = 96;
    // The system offers its scales in steps of 25 %.
    static constexpr int StepDpi = 24;

    constexpr TScale() = default;
    // Below 96 dpi the kit stays at 100 %.
    explicit constexpr TScale(int dpi) : FDpi(dpi < BaseDpi ? BaseDpi : dpi) {}

    constexpr int Dpi() const { return FDpi; }
    // 100 %, 200 %, 300 % ...: each 100 % pixel a square block of device pixels.
    constexpr bool Whole() const { return FDpi % BaseDpi == 0; }

    // A length or place at 100 % in device pixels, and back.
    int Px(int length) const { return MulDiv(length, FDpi, BaseDpi); }
    int Unscaled(int devicePixels) const { return MulDiv(devicePixels, BaseDpi, FDpi); }
    // Each edge on its own, so rectangles that meet at 100 % meet here.
    TRect Px(const TRect& r) const { return {Px(r.Left), Px(r.Top), Px(r.Right), Px(r.Bottom)}; }

    constexpr bool operator==(const TScale&) const = default;

private:
    int FDpi = BaseDpi;
};

struct TSize {
    int Width = 0;
    int Height = 0;
};

// The scale a window of `outer` size at 100 % takes on a monitor of `dpi` whose work area is
// `work` (device pixels): TScale(dpi) when the window fits at it, else the largest step of 25 %
// below at which it fits, else 100 %.
TScale FittingScale(int dpi, TSize outer, TSize work);

// The picture enlarged by area to width x height (see above). An empty picture or size gives
// an empty picture.
TKRBitmap ScaledPicture(const TKRBitmap& picture, int width, int height);

// The same for a picture whose `transparent` pixels show what lies under it: a device pixel
// that covers only such pixels keeps `transparent`; one that covers some mixes them as
// `backdrop`, the colour it will be shown on.
TKRBitmap ScaledPicture(const TKRBitmap& picture, int width, int height, TColor transparent,
                        TColor backdrop);

}  // namespace kv
