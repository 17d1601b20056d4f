// Colour schemes of the push button: the face ramps and the scheme chosen for a background.
#include "skin/draw/KR_BTN_Scheme.h"

#include "KR_TestPalette.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// The ramp is two blends of eight entries that meet in the middle colour: 0 to 7 run from light to
// middle, 8 to 15 from middle to dark, so entries 7 and 8 are equal. For ctDefault the first half
// drops 0xDF - 0xC0 = 31 over seven steps, which puts entry 2 at 223 - 62/7, rounded to 214 =
// 0xD6.
TEST(BuildColorRamp, BlendsLightToMiddleToDarkInSixteenSteps) {
    struct Case {
        TColorTexture scheme;
        TColorRamp expected;
    };
    const Case cases[] = {
        {ctDefault, {0xDFDFDF, 0xDBDBDB, 0xD6D6D6, 0xD2D2D2, 0xCDCDCD, 0xC9C9C9, 0xC4C4C4, 0xC0C0C0,
                     0xC0C0C0, 0xB7B7B7, 0xAEAEAE, 0xA5A5A5, 0x9B9B9B, 0x929292, 0x898989, 0x808080}},
        {ctSilver, {0xEDF2F6, 0xECEFF4, 0xEBECF1, 0xEAE9EF, 0xE9E5ED, 0xE8E2EB, 0xE7DFE8, 0xE6DCE6,
                    0xE6DCE6, 0xDDD3DB, 0xD3CAD1, 0xCAC1C6, 0xC1B9BC, 0xB8B0B1, 0xAEA7A7, 0xA59E9C}},
    };
    for (const Case& k : cases) {
        const TButtonScheme& s = ButtonScheme(k.scheme);
        EXPECT_EQ(BuildColorRamp(s.Light, s.Middle, s.Dark), k.expected) << int(k.scheme);
    }
}

TEST(BuildColorRamp, DarkEqualToMiddleMakesOneBlendOverAllSixteen) {
    // One blend spreads 240 levels over fifteen steps of 16, so entry 8 is 240 - 128 = 112 = 0x70.
    const TColorRamp ramp = BuildColorRamp(0xF0F0F0, 0x000000, 0x000000);
    EXPECT_EQ(ramp[0], 0xF0F0F0u);
    EXPECT_EQ(ramp[1], 0xE0E0E0u);
    EXPECT_EQ(ramp[8], 0x707070u);
    EXPECT_EQ(ramp[15], 0x000000u);

    test::TClassicPalette classic;  // compared as given, then resolved: face 0xC0C0C0
    // Before resolving, clBtnFace and 0xC0C0C0 are different values, so two blends are made. Entry
    // 4 is then 255 - 63*4/7 = 219 = 0xDB, where a single blend would give 238.
    const TColorRamp system = BuildColorRamp(0xFFFFFF, clBtnFace, 0xC0C0C0);
    EXPECT_EQ(system[7], 0xC0C0C0u);
    EXPECT_EQ(system[15], 0xC0C0C0u);
    EXPECT_EQ(system[4], 0xDBDBDBu) << "two blends: the middle is reached at entry 7";
}

TEST(TextureForColor, PicksTheSchemeOfAKnownBackground) {
    test::TClassicPalette classic;
    struct Case {
        TColor background;
        TColorTexture expected;
    };
    const Case cases[] = {
        {0xCACAA8, ctTeal},   {0x90BFBF, ctOlive},  {0xD2A1A1, ctBlue},     {0xD8E9EC, ctXP},
        {0xDEEBEF, ctXP},     {0xE3DFE0, ctSilver}, {0xE6DCE6, ctSilver},   {0xC8DEC8, ctGreen},
        {0xC8D0D4, ctW2K},    {0xC0C0C0, ctDefault}, {clBtnFace, ctDefault}, {0x000000, ctDefault},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(TextureForColor(k.background, 32), k.expected) << std::hex << k.background;
        // The same backgrounds must give no scheme at 8 bits, so the depth is decided before the
        // colour.
        EXPECT_EQ(TextureForColor(k.background, 8), ctNone) << std::hex << k.background;
    }

    QPalette p = QApplication::palette();
    // QColor takes red, green, blue, while a TColor keeps red in its lowest byte, hence the
    // reversed hex value.
    p.setColor(QPalette::Highlight, QColor(0x93, 0xA0, 0x70));  // 0x70A093
    QApplication::setPalette(p);
    EXPECT_EQ(TextureForColor(0xD8E9EC, 16), ctOlive);
    EXPECT_EQ(TextureForColor(0xDEEBEF, 16), ctXP);
}

}  // namespace
}  // namespace kv
