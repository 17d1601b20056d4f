// Caption art and menu glyphs, checked pixel by pixel on small images.
#include "skin/qt/KRFormC.h"
#include "skin/qt/KR_GDI.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

constexpr TColor kUntouched = RGB(1, 2, 3);

QImage Canvas(int width, int height = 40) {
    QImage image(std::max(width, 1), height, QImage::Format_RGB32);
    image.fill(ToQRgb(kUntouched));
    return image;
}

// The colour a pixel keeps after passing through the 16-bit 5-6-5 caption bitmap.
TColor Through565(TColor color) {
    QImage one(1, 1, QImage::Format_RGB16);
    one.setPixel(0, 0, ToQRgb(color));
    return FromQRgb(one.convertToFormat(QImage::Format_RGB32).pixel(0, 0));
}

// A block of pixels given with inclusive bounds; a negative column counts from the right edge.
struct TBlock {
    int X1, X2, Y1, Y2;
    TColor Active, Inactive;
};

void ExpectBlocks(const QImage& image, const std::vector<TBlock>& blocks, bool inactive,
                  bool quantized) {
    const int w = image.width();
    for (const TBlock& b : blocks) {
        const int x1 = b.X1 < 0 ? w + b.X1 : b.X1;
        const int x2 = b.X2 < 0 ? w + b.X2 : b.X2;
        TColor want = inactive ? b.Inactive : b.Active;
        if (quantized) want = Through565(want);
        for (int x = x1; x <= x2; ++x)
            for (int y = b.Y1; y <= b.Y2; ++y)
                ASSERT_EQ(GetPixel(image, x, y), want)
                    << "pixel (" << x << ", " << y << ")" << (inactive ? " inactive" : " active");
    }
}

const std::vector<TBlock> kPlainCaption{
    {0, -1, 0, 0, clBlack, clGray},
    {0, 0, 0, 28, clBlack, clGray},
    {-1, -1, 0, 28, clBlack, clGray},
    {1, -2, 1, 1, clWhite, clWhite},
    {1, 1, 1, 28, clWhite, clWhite},
    {2, -2, 2, 2, clSilver, clSilver},
    {2, 3, 2, 28, clSilver, clSilver},
    {-3, -2, 2, 28, clSilver, clSilver},
    {4, -4, 3, 3, clGray, clBlack},
    {4, 4, 4, 24, clGray, clBlack},
    {5, -5, 4, 24, clNavy, clGray},
    {-4, -4, 4, 24, clWhite, clWhite},
    {4, -4, 25, 25, clWhite, clWhite},
    {4, -4, 26, 27, clSilver, clSilver},
    {4, -5, 28, 28, clBlack, clGray},
    {-4, -4, 28, 28, clWhite, clWhite},
};

TEST(PaintCaptionBar, PlainLookCoversEveryRowAndLeavesTheFrameAlone) {
    for (bool inactive : {false, true})
        for (int kind : {0, 5, 255})
            for (int width : {32, 77, 383}) {
                QImage image = Canvas(width);
                PaintCaptionBar(&image, width, static_cast<std::uint8_t>(kind), inactive, 2);
                ExpectBlocks(image, kPlainCaption, inactive, false);
                ExpectBlocks(image, {{0, -1, 29, 39, kUntouched, kUntouched}}, inactive, false);
            }
}

const std::vector<TBlock> kSides{
    {1, 1, 29, 37, RGB(85, 99, 162), RGB(164, 176, 210)},
    {2, 2, 29, 37, RGB(84, 109, 171), RGB(165, 181, 212)},
    {3, 3, 29, 37, RGB(82, 117, 177), RGB(162, 187, 215)},
    {0, 0, 29, 37, RGB(83, 82, 149), RGB(139, 157, 199)},
    {4, 4, 29, 38, RGB(83, 82, 149), RGB(139, 157, 199)},
    {0, 3, 38, 38, RGB(83, 82, 149), RGB(139, 157, 199)},
    {-2, -2, 29, 37, RGB(229, 232, 236), RGB(200, 202, 208)},
    {-3, -3, 29, 37, RGB(235, 235, 238), RGB(206, 207, 214)},
    {-4, -4, 29, 37, RGB(253, 253, 253), RGB(220, 223, 227)},
    {-1, -1, 28, 37, RGB(118, 125, 152), RGB(123, 136, 144)},
    {-5, -1, 38, 38, RGB(118, 125, 152), RGB(123, 136, 144)},
    {-5, -5, 29, 37, RGB(192, 196, 208), RGB(186, 190, 196)},
};

TEST(PaintCaptionBar, RichLooksCarryTheSidesIntoTheFrame) {
    for (bool inactive : {false, true})
        for (int kind = 1; kind <= 4; ++kind) {
            QImage image = Canvas(200);
            PaintCaptionBar(&image, 200, static_cast<std::uint8_t>(kind), inactive, 1);
            ExpectBlocks(image, kSides, inactive, false);
            ExpectBlocks(image, {{5, -6, 29, 39, kUntouched, kUntouched}, {0, -1, 39, 39, kUntouched, kUntouched}},
                         inactive, false);
        }
}

TEST(PaintCaptionBar, RichBarShowsTheFillColoursThrough565) {
    // Row 10 of the fill: blue band (82,114,174) / (162,183,213), light area (187,191,202) /
    // (186,190,193).
    for (bool inactive : {false, true}) {
        QImage image = Canvas(383);
        PaintCaptionBar(&image, 383, 3, inactive, 2);
        ExpectBlocks(image,
                     {{45, 200, 10, 10, RGB(82, 114, 174), RGB(162, 183, 213)},
                      {300, 330, 10, 10, RGB(187, 191, 202), RGB(186, 190, 193)}},
                     inactive, true);
    }
}

TEST(PaintCaptionBar, SimpleJointMovesLeftWithTheButtonCount) {
    const int width = 300;
    const TColor edge = Through565(RGB(120, 129, 157));
    struct TCase {
        int Buttons, Joint;
    };
    for (const TCase& c : {TCase{0, 64}, {1, 64}, {2, 87}, {3, 110}, {4, 133}}) {
        QImage image = Canvas(width);
        PaintCaptionBar(&image, width, 1, false, static_cast<std::uint8_t>(c.Buttons));
        const int p = width - c.Joint;
        // The edge runs from column 27 on row 1 to column 0 on row 28 of the joint; with up to
        // one button its upper part lies over the right end, which it must win.
        for (int y = 1; y <= 28; ++y)
            EXPECT_EQ(GetPixel(image, p + 28 - y, y), edge) << c.Buttons << " buttons, row " << y;
        EXPECT_NE(GetPixel(image, p + 28 - 10 - 1, 10), edge);
        EXPECT_NE(GetPixel(image, p + 28 - 10 + 1, 10), edge);
    }
}

TEST(PaintCaptionBar, OrnamentsSitAtAFixedPlaceWhateverTheButtons) {
    const int width = 250;
    const int p = width - 140;
    QImage none = Canvas(width);
    PaintCaptionBar(&none, width, 3, false, 0);
    QImage four = Canvas(width);
    PaintCaptionBar(&four, width, 3, false, 4);
    EXPECT_EQ(none, four);

    // Points: the first and the last of the 21, light above-left of dark.
    ExpectBlocks(none,
                 {{p + 18, p + 18, 5, 5, RGB(124, 184, 226), 0},
                  {p + 19, p + 19, 6, 6, RGB(89, 62, 136), 0},
                  {p + 10, p + 10, 23, 23, RGB(124, 184, 226), 0},
                  {p + 11, p + 11, 24, 24, RGB(89, 62, 136), 0},
                  {p + 38, p + 38, 1, 1, RGB(120, 129, 157), 0},
                  {p + 11, p + 11, 28, 28, RGB(120, 129, 157), 0}},
                 false, true);

    // Lines, inactive: each groove light, middle, dark from left to right, one column further
    // left on every row.
    QImage lines = Canvas(width);
    PaintCaptionBar(&lines, width, 4, true, 0);
    const TColor light = RGB(217, 224, 230), middle = RGB(184, 203, 219), dark = RGB(123, 139, 188);
    std::vector<TBlock> grooves{{p + 34, p + 34, 1, 1, 0, RGB(126, 139, 146)},
                                {p + 7, p + 7, 28, 28, 0, RGB(126, 139, 146)}};
    for (int first : {16, 23})
        for (int y : {6, 14, 22}) {
            const int x = p + first - (y - 6);
            grooves.push_back({x, x, y, y, 0, light});
            grooves.push_back({x + 1, x + 1, y, y, 0, middle});
            grooves.push_back({x + 2, x + 2, y, y, 0, dark});
        }
    ExpectBlocks(lines, grooves, true, true);
}

TEST(PaintCaptionBar, NarrowOrMissingCanvasesAreHarmless) {
    PaintCaptionBar(nullptr, 100, 3, false, 2);
    for (int kind = 0; kind <= 5; ++kind)
        for (int width : {-5, 0, 1, 20, 64, 139}) {
            QImage image = Canvas(width);
            PaintCaptionBar(&image, width, static_cast<std::uint8_t>(kind), false, 4);
        }
}

// The menu colour comes from the application palette; every glyph test pins it.
class BuildMenuGlyphTest : public testing::Test {
protected:
    void SetUp() override { PinMenuColor(QColor(212, 208, 200)); }
    void TearDown() override { QApplication::setPalette(FSaved); }

    void PinMenuColor(const QColor& color) {
        QPalette palette = FSaved;
        palette.setColor(QPalette::Window, color);
        QApplication::setPalette(palette);
    }

    static QImage Glyph(bool enabled, TMenuGlyph glyph) {
        QImage image;
        EXPECT_TRUE(BuildMenuGlyph(&image, enabled, glyph));
        return image;
    }

    QPalette FSaved = QApplication::palette();
};

TEST_F(BuildMenuGlyphTest, CloseIsTheCrossOfTheRuleInBothStates) {
    for (bool enabled : {true, false}) {
        const QImage image = Glyph(enabled, mgClose);
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 16; ++y) {
                const bool onCross = y >= 2 && y <= 12 && x >= 2 && x <= 12 &&
                                     ((x >= y - 1 && x <= y + 1) || (x >= 13 - y && x <= 15 - y));
                EXPECT_EQ(image.pixel(x, y), onCross ? qRgb(0, 0, 0) : qRgb(192, 192, 192))
                    << x << "," << y;
            }
    }
    EXPECT_EQ(Glyph(true, mgHelp), Glyph(false, mgHelp));
}

TEST_F(BuildMenuGlyphTest, WindowGlyphsChangeWithTheEnabledState) {
    struct TCase {
        TMenuGlyph Glyph;
        bool Enabled;
        int X, Y;
        QRgb Want;
    };
    const QRgb menu = qRgb(192, 192, 192), white = qRgb(255, 255, 255), black = qRgb(0, 0, 0),
               grey = qRgb(128, 128, 128);
    for (const TCase& c : std::vector<TCase>{
             {mgMaximize, true, 0, 2, black},   {mgMaximize, true, 7, 8, white},
             {mgMaximize, false, 0, 2, grey},   {mgMaximize, false, 7, 8, menu},
             {mgMaximize, false, 15, 8, white}, {mgMaximize, false, 8, 14, white},
             {mgMinimize, true, 1, 10, black},  {mgMinimize, true, 14, 11, menu},
             {mgMinimize, false, 1, 10, grey},  {mgMinimize, false, 14, 11, white},
             {mgRestore, true, 5, 11, white},   {mgRestore, true, 13, 1, black},
             {mgRestore, false, 5, 11, menu},   {mgRestore, false, 13, 1, grey},
         })
        EXPECT_EQ(Glyph(c.Enabled, c.Glyph).pixel(c.X, c.Y), c.Want)
            << int(c.Glyph) << (c.Enabled ? " enabled" : " disabled") << " at " << c.X << ","
            << c.Y;
}

TEST_F(BuildMenuGlyphTest, MakesASixteenColourBitmapInTheNearestMenuColour) {
    EXPECT_FALSE(BuildMenuGlyph(nullptr, true, mgClose));

    struct TCase {
        QColor Menu;
        QRgb Want;
    };
    for (const TCase& c : {TCase{QColor(212, 208, 200), qRgb(192, 192, 192)},
                           TCase{QColor(250, 10, 10), qRgb(255, 0, 0)},
                           TCase{QColor(100, 100, 100), qRgb(128, 128, 128)},
                           TCase{QColor(240, 240, 240), qRgb(255, 255, 255)}}) {
        PinMenuColor(c.Menu);
        QImage image(40, 10, QImage::Format_RGB32);
        for (TMenuGlyph glyph : {mgNone, static_cast<TMenuGlyph>(9)}) {
            EXPECT_TRUE(BuildMenuGlyph(&image, true, glyph));
            ASSERT_EQ(image.size(), QSize(16, 16));
            EXPECT_EQ(image.format(), QImage::Format_Indexed8);
            EXPECT_EQ(image.colorTable(), MenuGlyphPalette());
            for (int x = 0; x < 16; ++x)
                for (int y = 0; y < 16; ++y) ASSERT_EQ(image.pixel(x, y), c.Want);
        }
    }
}

}  // namespace
}  // namespace kv
