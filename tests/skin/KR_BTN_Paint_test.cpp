// The push button's look, checked pixel by pixel on images of the main window's button size.
#include "skin/qt/KR_BTN_Paint.h"

#include "KR_TestPalette.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv {
namespace {

// The size is in points, so its pixel height follows the platform's font resolution; the caption
// test bounds that height before it trusts a fixed y.
QFont WindowFont() {
    QFont font("DejaVu Sans");
    font.setPointSize(8);
    font.setBold(true);
    return font;
}

// The main window's button: 75 x 25, ctDefault, on clBtnFace, no caption unless a test adds one.
TButtonLook MainWindowButton() {
    // Tests copy or alter this look one field at a time, so a field not set here or in the test
    // keeps TButtonLook's own default.
    TButtonLook look;
    look.Width = 75;
    look.Height = 25;
    const TButtonScheme& s = ButtonScheme(ctDefault);
    // The ramp runs from the scheme's light colour to its dark one, and the tests read indices 0
    // to 15 of it.
    look.FaceColors = BuildColorRamp(s.Light, s.Middle, s.Dark);
    look.ShadowColor = s.Dark;
    look.Font = WindowFont();
    look.FontColor = clBlack;
    return look;
}

// Each test gets a fresh FLook, so changes to focus, size or glyph do not carry over to the next
// one.
class ButtonPaint : public testing::Test {
protected:
    // Declared before FLook because members are built in declaration order: the palette object
    // exists when MainWindowButton() runs and outlives the look.
    test::TClassicPalette FClassic;
    TButtonLook FLook = MainWindowButton();

    TColor Ramp(int i) const { return FLook.FaceColors[static_cast<std::size_t>(i)]; }
};

// Both ends are inclusive. ASSERT_EQ leaves only this helper, so a wrong run reports its first bad
// pixel once and the calling test goes on.
void ExpectRow(const QImage& image, int y, int x0, int x1, TColor color) {
    for (int x = x0; x <= x1; ++x)
        ASSERT_EQ(GetPixel(image, x, y), color) << "x " << x << ", y " << y;
}

void ExpectColumn(const QImage& image, int x, int y0, int y1, TColor color) {
    for (int y = y0; y <= y1; ++y)
        ASSERT_EQ(GetPixel(image, x, y), color) << "x " << x << ", y " << y;
}

TEST_F(ButtonPaint, RaisedAndPressedFacesRunThroughTheRampInOppositeDirections) {
    // Ramp indices for the 17 rows between the edge lines, y 4 to 20. Raised, row 4 has index 3
    // and row 20 index 11; pressed, the same list is read from row 20 upwards.
    const std::vector<int> body = {3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11};
    for (const bool pressed : {false, true}) {
        SCOPED_TRACE(pressed ? "pressed" : "raised");
        QImage image = NewBitmap24(75, 25);
        DrawFace(image, FLook, true, pressed);
        // Pressing swaps the ends of the ramp: row 2 goes from index 0 to 15 and row 22 from 15 to
        // 0, with the lines next to them going from 1 to 14 and back.
        const int top = pressed ? 15 : 0, second = pressed ? 14 : 1;
        const int bottom = pressed ? 0 : 15, second_bottom = pressed ? 1 : 14;
        // The softened corner pixels of the face are left out of the runs and checked below.
        ExpectRow(image, 2, 4, 70, Ramp(top));
        ExpectRow(image, 3, 3, 71, Ramp(second));
        ExpectColumn(image, 2, 4, 20, Ramp(second));
        for (std::size_t i = 0; i < body.size(); ++i) {
            const int y = pressed ? 20 - static_cast<int>(i) : 4 + static_cast<int>(i);
            ExpectRow(image, y, 3, 71, Ramp(body[i]));
        }
        ExpectRow(image, 21, 3, 71, Ramp(second_bottom));
        ExpectColumn(image, 72, 4, 20, Ramp(second_bottom));
        ExpectRow(image, 22, 4, 70, Ramp(bottom));

        // Where two edge lines meet, the face pixel is mixed with the outline colour 0x323232,
        // which is why the runs on rows 2 and 22 cover only x 4 to 70.
        EXPECT_EQ(GetPixel(image, 3, 2), BlendColor(Ramp(top), 0x323232, 16, 3));
        EXPECT_EQ(GetPixel(image, 72, 21), BlendColor(Ramp(second_bottom), 0x323232, 16, 3));
        EXPECT_EQ(GetPixel(image, 2, 2), 0x323232u) << "outline's corner diagonal";
        ExpectRow(image, 1, 4, 70, 0x323232);
        ExpectColumn(image, 73, 4, 20, 0x323232);
        EXPECT_EQ(GetPixel(image, 0, 0), 0xC0C0C0u) << "parent colour around the slab";
    }
}

TEST_F(ButtonPaint, UnfocusedRaisedRimBlendsTheRampIntoTheParentColour) {
    const QImage image = PaintButton(FLook, true);
    const TColor top = 0xD7D7D7;     // BlendColor(0xDFDFDF, clBtnFace, 16, 4)
    const TColor bottom = 0x9A9A9A;  // BlendColor(0x808080, clBtnFace, 16, 6)
    // The four runs stop short of the corners by different amounts, since the rim is rounded; the
    // corner pixels listed below must keep the parent colour.
    ExpectRow(image, 0, 2, 72, top);
    ExpectColumn(image, 0, 3, 22, top);
    ExpectRow(image, 24, 4, 71, bottom);
    ExpectColumn(image, 74, 3, 21, bottom);
    for (const auto& [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {74, 0}, {0, 24}, {74, 24}})
        EXPECT_EQ(GetPixel(image, x, y), 0xC0C0C0u) << x << "," << y;
    EXPECT_EQ(GetPixel(image, 1, 1), top);
    // At the top right the light and dark sides meet, and the pixel there is the dark rim colour
    // blended with the parent colour.
    EXPECT_EQ(GetPixel(image, 73, 1), BlendColor(0xC0C0C0, bottom, 16, 5));
}

TEST_F(ButtonPaint, FocusedRimTakesTheSelectionColour) {
    FLook.Focused = true;
    const QImage raised = PaintButton(FLook, true);
    // Raised, the top rim is white tinted with the selection colour and the bottom rim is that
    // colour in full; pressed, the two trade places.
    ExpectRow(raised, 0, 2, 72, BlendColor(clWhite, 0xBF4C4C, 16, 4));
    ExpectRow(raised, 24, 4, 71, 0xBF4C4C);
    FLook.Down = true;
    const QImage pressed = PaintButton(FLook, true);
    ExpectRow(pressed, 0, 3, 70, 0xBF4C4C);  // its ends carry the fade into the parent colour
    ExpectRow(pressed, 24, 2, 72, BlendColor(clWhite, 0xBF4C4C, 16, 4));
}

TEST_F(ButtonPaint, CaptionSitsInTheMiddleOfTheWindowsButton) {
    FLook.Caption = "Выход";
    const int tw = TextWidth(FLook.Font, FLook.Caption);
    // The expected y of 5 is a literal that holds only for a text height near 13, so another font
    // size stops the test here instead of looking like a misplaced caption.
    ASSERT_GE(TextHeight(FLook.Font, "W"), 12);
    ASSERT_LE(TextHeight(FLook.Font, "W"), 14);
    EXPECT_EQ(CaptionOrigin(FLook), QPoint((75 - tw) / 2, 5));

    // The same button without a caption serves as the background: each pixel that differs between
    // the two images is caption ink and must lie inside the text box.
    TButtonLook bare = FLook;
    bare.Caption.clear();
    const QImage with = PaintButton(FLook, true);
    const QImage without = PaintButton(bare, true);
    const int th = TextHeight(FLook.Font, "W");
    int inked = 0;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 75; ++x) {
            if (GetPixel(with, x, y) == GetPixel(without, x, y)) continue;
            ++inked;
            EXPECT_GE(x, (75 - tw) / 2);
            EXPECT_LE(x, (75 - tw) / 2 + tw);
            EXPECT_GE(y, 5);
            EXPECT_LT(y, 5 + th);
        }
    // Without a minimum of changed pixels, a caption that was not drawn at all would pass the
    // bounds checks above.
    EXPECT_GT(inked, 20);
}

// A glyph whose left square (or whole picture) is green and right square blue, each inside a
// magenta border: magenta, the bottom-left pixel, is the transparent colour.
QImage TwoColourGlyph(int width, int height) {
    QImage glyph(width, height, QImage::Format_RGB32);
    glyph.fill(QColor(255, 0, 255));
    // The colour changes at x equal to the height: at 32 x 16 green covers x 2 to 15 and blue 16
    // to 29, so the colour found on a button tells which half was drawn.
    for (int y = 2; y < height - 2; ++y)
        for (int x = 2; x < width - 2; ++x)
            glyph.setPixel(x, y, x < height ? qRgb(0, 255, 0) : qRgb(0, 0, 255));
    return glyph;
}

TEST_F(ButtonPaint, GlyphPlacementAndCaptionAfterIt) {
    FLook.Caption = "OK";
    FLook.Alignment = taLeftJustify;
    struct Case {
        int glyphWidth;
        int captionX;
        bool enabled;
        TColor atGlyphCentre;
    };
    // The caption starts 7 pixels after the drawn glyph, which itself starts at x 8. A 32 wide
    // glyph counts as two 16 wide images, giving 8 + 16 + 7 = 31; a 33 wide one is a single
    // picture, giving 8 + 33 + 7 = 48.
    const Case cases[] = {
        {32, 31, true, RGB(0, 255, 0)},   // two 16 x 16 images: the enabled one
        {32, 31, false, RGB(0, 0, 255)},  // the disabled one
        {33, 48, true, RGB(0, 255, 0)},   // used whole; its centre lies in the green part
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.glyphWidth);
        FLook.Glyph = TwoColourGlyph(k.glyphWidth, 16);
        FLook.Enabled = k.enabled;
        EXPECT_EQ(CaptionOrigin(FLook).x(), k.captionX);
        const QImage image = PaintButton(FLook, true);
        // The glyph's top is (25 - 16) / 2 = 4, so this reads glyph pixel (8, 8), clear of the
        // border.
        EXPECT_EQ(GetPixel(image, 8 + 8, 4 + 8), k.atGlyphCentre);
        EXPECT_NE(GetPixel(image, 8, 4), RGB(255, 0, 255)) << "the transparent colour is not drawn";
    }
}

TEST_F(ButtonPaint, GlyphAloneIsCentredAndRightAlignedGlyphKeepsItsMargin) {
    FLook.Glyph = TwoColourGlyph(33, 16);
    // With no caption the glyph is centred: (75 - 33) / 2 = 21 across and 4 down.
    EXPECT_EQ(GlyphDestination(FLook, 33, 16), (TRect{21, 4, 54, 20}));
    FLook.Caption = "OK";
    FLook.Alignment = taRightJustify;
    // The right margin is 8, so the right edge is 75 - 8 = 67 and the left edge 67 - 33 = 34.
    EXPECT_EQ(GlyphDestination(FLook, 33, 16), (TRect{34, 4, 67, 20}));
    FLook.Width = 30;
    // The right edge is 30 - 8 = 22; the left would be -11 and is held at 0, leaving 22 columns
    // for a 33 wide glyph.
    EXPECT_EQ(GlyphDestination(FLook, 33, 16), (TRect{0, 4, 22, 20}));
    PaintButton(FLook, true);  // clipped, not out of bounds
}

TEST_F(ButtonPaint, DisabledDownButtonRichLooksPressedAndLivePlainLooksPressedAndGrey) {
    FLook.Enabled = false;
    FLook.Down = true;
    FLook.Caption = "OK";
    FLook.Alignment = taLeftJustify;
    FLook.Glyph = TwoColourGlyph(32, 16);

    // Each look is painted from its own copy because PaintButton can change the glyph in the look
    // it is given, as the last check of this test shows.
    TButtonLook rich = FLook;
    const QImage r = PaintButton(rich, true);
    EXPECT_EQ(GetPixel(r, 2, 2), 0x323232u) << "enabled outline";
    ExpectRow(r, 0, 0, 74, 0xC0C0C0);  // no rim
    EXPECT_EQ(GetPixel(r, 30, 22), Ramp(0)) << "pressed face";
    EXPECT_EQ(GetPixel(r, 16, 12), RGB(0, 255, 0)) << "enabled glyph image";

    TButtonLook plain = FLook;
    const QImage p = PaintButton(plain, false);
    ExpectRow(p, 1, 1, 72, 0x808080);  // pressed bevel: dark (the shadow, disabled) on top
    ExpectRow(p, 23, 2, 73, clWhite);
    EXPECT_EQ(GetPixel(p, 16, 12), RGB(0, 0, 255)) << "disabled glyph image";
    bool grey_text = false;
    // This box starts at the caption's x of 31 and stays inside the bevel, which has the same
    // grey, so a match can come only from the text.
    for (int x = 31; x < 60; ++x)
        for (int y = 5; y < 18; ++y) grey_text |= GetPixel(p, x, y) == 0x808080u;
    EXPECT_TRUE(grey_text);
    EXPECT_EQ(GetPixel(plain.Glyph, 0, 15), 0xC0C0C0u) << "the glyph's background became the face";
}

TEST_F(ButtonPaint, PlainBevelForEachState) {
    // At this height the rim lies on rows 0 and 22, the outer bevel on 1 and 21, and the inner
    // bevel on 2 and 20.
    FLook.Height = 23;
    struct Case {
        bool down, focused;
        TColor outerLight, outerDark, innerLight, innerDark, rim;
    };
    // Pressing swaps light and dark in both bevels. Focus colours the rim and turns the outer dark
    // line into the rim colour at half strength, 0xFF0000 to 0x800000.
    const Case cases[] = {
        {false, false, clWhite, clBlack, 0xDFDFDF, 0x808080, 0xC0C0C0},
        {true, false, clBlack, clWhite, 0x808080, 0xDFDFDF, 0xC0C0C0},
        {false, true, clWhite, 0x800000, 0xDFDFDF, 0x808080, 0xFF0000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "down " << k.down << ", focused " << k.focused);
        FLook.Down = k.down;
        FLook.Focused = k.focused;
        const QImage image = PaintButton(FLook, false);
        ExpectRow(image, 0, 0, 74, k.rim);
        // The run ends fix who owns the shared corners: the top and left colour keeps the
        // bottom-left pixel (1, 21), the bottom and right colour the top-right pixel (73, 1).
        ExpectRow(image, 1, 1, 72, k.outerLight);
        ExpectColumn(image, 1, 1, 21, k.outerLight);
        ExpectRow(image, 21, 2, 73, k.outerDark);
        ExpectColumn(image, 73, 1, 20, k.outerDark);
        ExpectRow(image, 2, 2, 71, k.innerLight);
        ExpectColumn(image, 2, 2, 20, k.innerLight);
        ExpectRow(image, 20, 3, 72, k.innerDark);
        ExpectColumn(image, 72, 2, 19, k.innerDark);
        EXPECT_EQ(GetPixel(image, 30, 10), 0xC0C0C0u);
    }
    // FLook is still raised and focused from the last case, so the new selection colour shows in
    // the rim and, halved, in the outer dark line.
    FLook.SelectColor = clRed;
    const QImage red = PaintButton(FLook, false);
    EXPECT_EQ(GetPixel(red, 0, 0), clRed);
    EXPECT_EQ(GetPixel(red, 73, 10), 0x000080u);
}

TEST_F(ButtonPaint, TinyAndEmptyButtonsPaintWithoutFault) {
    for (const int h : {0, 1, 4, 5, 6, 200})
        for (const int w : {0, 1, 3, 75}) {
            FLook.Width = w;
            FLook.Height = h;
            FLook.Caption = "Выход";
            for (const bool rich : {true, false}) {
                const QImage image = PaintButton(FLook, rich);
                // If either side is zero the result is a null image, whose size is 0 x 0, not for
                // example 75 x 0.
                EXPECT_EQ(image.size(), w > 0 && h > 0 ? QSize(w, h) : QSize(0, 0));
            }
        }
}

}  // namespace
}  // namespace kv
