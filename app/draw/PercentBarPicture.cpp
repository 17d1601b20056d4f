/*
 * Computes a whole percentage and paints the bar for it. The picture and its caption are separate
 * results that clamp the percentage alike and share one inside rectangle, so both show the same
 * share.
 */
#include "app/draw/PercentBarPicture.h"

#include <algorithm>

namespace kv {

int PercentDone(std::uint32_t maximum, std::uint32_t position) {
    if (maximum == 0) return 0;
    if (position >= maximum) return 100;
    // Widened to 64 bits because position * 100 no longer fits 32 bits from 42949673 on.
    return static_cast<int>(std::uint64_t{position} * 100 / maximum);
}

namespace {

TRect Inside(const TPercentBarLook& look) { return TRect{0, 0, look.Width, look.Height}.Inflated(-1, -1); }

}  // namespace

TKRBitmap PaintPercentBar(const TPercentBarLook& look) {
    TKRBitmap image(look.Width, look.Height);
    image.Fill(look.Face);
    DrawBevel(image, {0, 0, image.Width(), image.Height()}, look.Bevel, false);
    const TRect inside = Inside(look);
    const int done = inside.Width() * std::clamp(look.Percent, 0, 100) / 100;
    // A small share can round down to no pixels: 1% of 98 is 0, and then no bar edge is drawn.
    if (done > 0) {
        const TRect bar{inside.Left, inside.Top, inside.Left + done, inside.Bottom};
        FillRect(image, bar, look.Bar);
        DrawBevel(image, bar, look.Bevel, true);
    }
    return image;
}

TTextDraw PercentBarText(const TPercentBarLook& look) {
    return {std::to_string(std::clamp(look.Percent, 0, 100)) + "%", look.Text, Inside(look), tpCentre};
}

}  // namespace kv
