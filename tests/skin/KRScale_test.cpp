// The kit's scale: which factor a window takes on a monitor, and its pictures at that factor,
// pixel blocks at whole factors and mixed by area at the others.
#include "skin/draw/KRScale.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

constexpr TSize kMainWindow{383, 541};

TEST(KRScale, WindowTakesTheMonitorsScaleOrTheLargestStepThatFits) {
    struct TCase {
        const char* Name;
        int Dpi;
        TSize Work;
        int Taken;
    };
    const TCase cases[] = {
        {.Name = "100 %", .Dpi = 96, .Work = {1024, 728}, .Taken = 96},
        {.Name = "125 % on 1366 x 768", .Dpi = 120, .Work = {1366, 728}, .Taken = 120},
        {.Name = "150 % on 1366 x 768: 125 %", .Dpi = 144, .Work = {1366, 728}, .Taken = 120},
        {.Name = "150 % on full HD", .Dpi = 144, .Work = {1920, 1040}, .Taken = 144},
        {.Name = "175 % on full HD", .Dpi = 168, .Work = {1920, 1040}, .Taken = 168},
        {.Name = "200 % on full HD: 175 %", .Dpi = 192, .Work = {1920, 1040}, .Taken = 168},
        {.Name = "200 % on a 4K screen", .Dpi = 192, .Work = {3840, 2100}, .Taken = 192},
        {.Name = "a custom 110 %", .Dpi = 106, .Work = {1920, 1040}, .Taken = 106},
        {.Name = "a custom 205 % that does not fit", .Dpi = 197, .Work = {1920, 1040}, .Taken = 168},
        {.Name = "just fits at 150 %", .Dpi = 144, .Work = {575, 812}, .Taken = 144},
        {.Name = "a pixel short at 150 %", .Dpi = 144, .Work = {575, 811}, .Taken = 120},
        {.Name = "not even 100 % fits", .Dpi = 144, .Work = {800, 500}, .Taken = 96},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FittingScale(c.Dpi, kMainWindow, c.Work).Dpi(), c.Taken);
    }
}

TKRBitmap Picture(int w, int h, std::initializer_list<TColor> pixels) {
    TKRBitmap picture(w, h);
    auto it = pixels.begin();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) picture.Put(x, y, *it++);
    return picture;
}

std::vector<TColor> Pixels(const TKRBitmap& picture) {
    std::vector<TColor> pixels;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) pixels.push_back(picture.At(x, y));
    return pixels;
}

TEST(KRScale, WholeFactorMakesEveryPixelASquareBlock) {
    const TKRBitmap picture = Picture(3, 2, {RGB(1, 2, 3), RGB(200, 0, 9), clWhite,  //
                                             clBlack, RGB(7, 77, 177), RGB(255, 0, 255)});
    const TKRBitmap scaled = ScaledPicture(picture, 9, 6);
    ASSERT_EQ(scaled.Width(), 9);
    ASSERT_EQ(scaled.Height(), 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x) ASSERT_EQ(scaled.At(x, y), picture.At(x / 3, y / 3)) << x << "," << y;
}

// At 150 % a 2 x 2 checker becomes 3 x 3: its corners stay, the pixels its edges cross mix.
TEST(KRScale, OtherFactorMixesThePixelsAnEdgeCrosses) {
    const TColor mid = RGB(128, 128, 128), quarter = RGB(64, 64, 64);
    const TKRBitmap checker = Picture(2, 2, {clWhite, clBlack, clBlack, clBlack});
    EXPECT_EQ(Pixels(ScaledPicture(checker, 3, 3)),
              (std::vector<TColor>{clWhite, mid, clBlack, mid, quarter, clBlack, clBlack, clBlack, clBlack}));
}

// A transparent pixel stays transparent where nothing else is under the device pixel, and
// shows its backdrop where it mixes.
TEST(KRScale, TransparentPixelsMixAsTheirBackdrop) {
    const TColor key = RGB(255, 0, 255), red = RGB(255, 0, 0);
    const TKRBitmap picture = Picture(2, 1, {key, red});
    EXPECT_EQ(Pixels(ScaledPicture(picture, 3, 1, key, clWhite)),
              (std::vector<TColor>{key, RGB(255, 128, 128), red}));
    EXPECT_EQ(Pixels(ScaledPicture(picture, 4, 2, key, clWhite)),
              (std::vector<TColor>{key, key, red, red, key, key, red, red}));
}

}  // namespace
}  // namespace kv
