// Pixel primitives: rounding, blends, the line rule, the rounded outline, text placement.
#include "skin/qt/KR_GDI.h"

#include "KR_TestPalette.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <utility>

namespace kv {
namespace {

// Halves go outward: 5*2/4 = 2.5 gives 3, and 7*3/-2 = -10.5 gives -11. A zero divisor or a result
// too large for int gives -1, which is also a genuine answer, as for 1*-1/2, so callers cannot
// tell the two apart by value. The last case needs the product held in more than 32 bits.
TEST(MulDiv, RoundsHalvesAwayFromZeroAndRefusesWhatItCannotAnswer) {
    struct Case { int a, b, c, expected; };
    const Case cases[] = {
        {1, -1, 2, -1},  {3, -31, 7, -13}, {1, 1, 2, 1},   {5, 2, 4, 3},
        {-5, 2, 4, -3},  {7, 3, -2, -11},  {3, 31, 7, 13}, {2, -31, 7, -9},
        {1, 1, 0, -1},   {INT_MAX, INT_MAX, 1, -1},          {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
    };
    for (const Case& k : cases)
        EXPECT_EQ(MulDiv(k.a, k.b, k.c), k.expected) << k.a << " * " << k.b << " / " << k.c;
}

TEST(BlendColor, MovesEachChannelItsShareOfTheWay) {
    test::TClassicPalette classic;
    const TColor from = RGB(0, 100, 200);
    const TColor to = RGB(150, 50, 0);
    EXPECT_EQ(BlendColor(from, to, 16, 0), from);
    EXPECT_EQ(BlendColor(from, to, 16, 15), to);
    // Sixteen steps have fifteen intervals, so position 3 is a fifth of the way: 0 + 30, 100 - 10,
    // 200 - 40.
    EXPECT_EQ(BlendColor(from, to, 16, 3), RGB(30, 90, 160));
    EXPECT_EQ(BlendColor(from, to, 16, -4), from) << "position clamped";
    EXPECT_EQ(BlendColor(from, to, 16, 40), to) << "position clamped";
    EXPECT_EQ(BlendColor(clBtnFace, clWhite, 16, 4), RGB(0xD1, 0xD1, 0xD1))
        << "system colours are resolved first";
    // With one step or none there is no interval to divide by, and the start colour comes back.
    EXPECT_EQ(BlendColor(from, to, 1, 0), from);
    EXPECT_EQ(BlendColor(from, to, 0, 5), from);
}

// Collects whatever differs from the background, whatever its colour. Being a set, it compares the
// covered pixels and not the order they were drawn in.
std::set<std::pair<int, int>> Inked(const QImage& image, TColor background) {
    std::set<std::pair<int, int>> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (GetPixel(image, x, y) != background) pixels.insert({x, y});
    return pixels;
}

TEST(DrawLine, LeavesTheEndPointOutInEveryDirection) {
    struct Case {
        int x1, y1, x2, y2;
        std::set<std::pair<int, int>> expected;
    };
    // Because the end point is left out, a line and its reverse cover different pixels: x 1 to 4
    // one way, 5 to 2 the other. A line of no length draws nothing, and points left of the image
    // are skipped.
    const Case cases[] = {
        {1, 1, 5, 1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {5, 1, 1, 1, {{5, 1}, {4, 1}, {3, 1}, {2, 1}}},
        {2, 0, 2, 3, {{2, 0}, {2, 1}, {2, 2}}},
        {2, 3, 2, 0, {{2, 3}, {2, 2}, {2, 1}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
        {3, 3, 3, 3, {}},
        {-2, 1, 2, 1, {{0, 1}, {1, 1}}},
    };
    for (const Case& k : cases) {
        QImage image = NewBitmap24(8, 5);
        image.fill(Qt::white);
        DrawLine(image, k.x1, k.y1, k.x2, k.y2, clRed);
        EXPECT_EQ(Inked(image, clWhite), k.expected)
            << "(" << k.x1 << "," << k.y1 << ")-(" << k.x2 << "," << k.y2 << ")";
    }
}

// Only exact matches of the ink become '#', so an antialiased or wrongly coloured pixel shows up
// as a gap.
std::string Picture(const QImage& image, TColor ink) {
    std::string rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) rows += GetPixel(image, x, y) == ink ? '#' : '.';
        rows += '\n';
    }
    return rows;
}

TEST(RoundRectOutline, SixBySixCornerIsOneDiagonalStep) {
    QImage image = NewBitmap24(10, 9);
    image.fill(Qt::white);
    // Right and bottom are exclusive: the box covers columns and rows 1 to 8, so its lower edge
    // lies on the last row of the 9 row image.
    RoundRectOutline(image, {1, 1, 9, 9}, 6, 6, clBlack);
    EXPECT_EQ(Picture(image, clBlack),
              "..........\n"
              "...####...\n"
              "..#....#..\n"
              ".#......#.\n"
              ".#......#.\n"
              ".#......#.\n"
              ".#......#.\n"
              "..#....#..\n"
              "...####...\n");
}

TEST(RoundRectOutline, SmallBoxesAndTinyCornersStayInside) {
    QImage image = NewBitmap24(4, 3);
    image.fill(Qt::white);
    RoundRectOutline(image, {0, 0, 4, 3}, 6, 6, clBlack);
    // Only the lower right corner of this box, at (1, 1), reaches the image along with its two
    // neighbours, which the first box has already inked. With no rounding the corner itself is
    // drawn.
    RoundRectOutline(image, {-5, -5, 2, 2}, 0, 0, clBlack);
    // Left equals right, so the box has no width and must leave no ink.
    RoundRectOutline(image, {2, 2, 2, 9}, 6, 6, clBlack);
    // A 4 x 3 box with its corners cut, and the clipped corner of the second box at (1, 1).
    EXPECT_EQ(Picture(image, clBlack), ".##.\n##.#\n.##.\n");
}

TEST(TextOut, InksOnlyInsideTheTextCell) {
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    font.setBold(true);
    QImage image = NewBitmap24(60, 24);
    image.fill(Qt::white);
    TextOut(image, 5, 4, "Выход", font, clBlack);
    const auto inked = Inked(image, clWhite);
    // An empty set would let the loop below pass without checking a single pixel.
    ASSERT_FALSE(inked.empty());
    const int tw = TextWidth(font, "Выход");
    const int th = TextHeight(font, "W");
    for (const auto& [x, y] : inked) {
        EXPECT_GE(x, 5);
        // One pixel beyond the measured width is allowed at the right. The other three sides are
        // exact, with the height taken from the same font.
        EXPECT_LT(x, 5 + tw + 1);
        EXPECT_GE(y, 4);
        EXPECT_LT(y, 4 + th);
    }
}

}  // namespace
}  // namespace kv
