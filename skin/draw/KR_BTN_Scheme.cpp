/*
 * Leads from a background colour to the colours of a button face in three separate steps.
 * TextureForColor picks a scheme, ButtonScheme returns that scheme's base colours, and
 * BuildColorRamp spreads three colours over the ramp. The functions do not call each other, so the
 * caller passes each result on.
 */
#include "skin/draw/KR_BTN_Scheme.h"

#include "skin/draw/KR_GDI.h"

namespace kv {

namespace {

// In TColorTexture order, ctNone .. ctW2K.
constexpr TButtonScheme kSchemes[] = {
    {0xDFDFDF, 0xC0C0C0, 0x808080, 0xBF4C4C},
    {0xDFDFDF, 0xC0C0C0, 0x808080, 0xBF4C4C},
    {0xE6E6D2, 0xCACAA8, 0xA8A86E, 0x8E8E5E},
    {0xC6DDDD, 0x90BFBF, 0x6D8C8C, 0x7BB2A5},
    {0xE8D0D0, 0xD2A1A1, 0x9E7171, 0xC57E3B},
    {0xEDF2F7, 0xDEEBEF, 0x9CAAAD, 0xE55900},
    {0xEDF2F6, 0xE6DCE6, 0xA59E9C, 0xBDA6AD},
    {0xEBF4EB, 0xC8DEC8, 0x7F8D7F, 0x00C300},
    {0xDEDEDE, 0xC8D0D4, 0x797979, 0xBF4C4C},
};

struct TBackground {
    TColor Color;
    TColorTexture Scheme;
};

// Searched in order by exact value, so a shade that is off by one ends as ctDefault.
constexpr TBackground kBackgrounds[] = {
    {0xCACAA8, ctTeal},  {0x90BFBF, ctOlive},  {0xD2A1A1, ctBlue},
    {0xDEEBEF, ctXP},    {0xE3DFE0, ctSilver}, {0xE6DCE6, ctSilver},
    {0xC8DEC8, ctGreen}, {0xC8D0D4, ctW2K},
};

constexpr TColor kLunaBackground = 0xD8E9EC;
constexpr TColor kOliveHighlight = 0x70A093;

std::uint8_t Channel(TColor c, int shift) { return static_cast<std::uint8_t>(c >> shift); }

TColor Blend(TColor from, TColor to, int i, int span) {
    std::uint8_t out[3];
    for (int k = 0; k < 3; ++k) {
        const int a = Channel(from, 8 * k);
        // The difference is signed, so a channel can fall as well as rise: from 223 to 192 at i =
        // 3 of span 7 gives 223 - 13 = 210.
        out[k] = static_cast<std::uint8_t>(a + MulDiv(i, Channel(to, 8 * k) - a, span));
    }
    return RGB(out[0], out[1], out[2]);
}

}  // namespace

const TButtonScheme& ButtonScheme(TColorTexture scheme) {
    // A value past the end of the table falls back to the default scheme instead of reading beyond
    // it.
    const std::size_t i = scheme < std::size(kSchemes) ? scheme : ctDefault;
    return kSchemes[i];
}

TColorRamp BuildColorRamp(TColor light, TColor middle, TColor dark) {
    // Compared before the colours are resolved: a system colour and a plain value that resolve to
    // the same RGB still give two halves.
    const bool single = dark == middle;
    light = ColorToRGB(light);
    middle = ColorToRGB(middle);
    dark = ColorToRGB(dark);
    TColorRamp ramp{};
    for (int i = 0; i < 16; ++i) {
        if (single)
            ramp[i] = Blend(light, middle, i, 15);
        else
            ramp[i] = i < 8 ? Blend(light, middle, i, 7) : Blend(middle, dark, i - 8, 7);
    }
    return ramp;
}

TColorTexture TextureForColor(TColor color, int colorDepth) {
    if (!IsHighColor(colorDepth)) return ctNone;
    if (color == kLunaBackground)
        return ColorToRGB(clHighlight) == kOliveHighlight ? ctOlive : ctXP;
    for (const TBackground& b : kBackgrounds)
        if (b.Color == color) return b.Scheme;
    return ctDefault;
}

}  // namespace kv
