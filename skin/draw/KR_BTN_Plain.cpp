// The plain look of a low-colour screen: a classic bevel in system colours, opaque glyph.
#include "skin/draw/KR_BTN_Paint.h"

#include <algorithm>

namespace kv {

namespace {

// Top, left, bottom and right of the box L, T, Rt, B (inclusive): top and left in `light`,
// bottom and right in `dark`; the bottom line takes the corner it shares with the right one.
void Bevel(TKRBitmap& image, int L, int T, int Rt, int B, TColor light, TColor dark) {
    DrawLine(image, L, T, Rt, T, light);
    DrawLine(image, L, T, L, B + 1, light);
    DrawLine(image, L + 1, B, Rt + 1, B, dark);
    DrawLine(image, Rt, T, Rt, B, dark);
}

}  // namespace

void FillGlyphBackground(TKRBitmap& glyph) {
    if (glyph.IsNull()) return;
    const TColor background = GetPixel(glyph, 0, glyph.Height() - 1);
    const TColor face = ColorToRGB(clBtnFace);
    for (int y = 0; y < glyph.Height(); ++y)
        for (int x = 0; x < glyph.Width(); ++x)
            if (GetPixel(glyph, x, y) == background) SetPixel(glyph, x, y, face);
}

void DrawPlainFrame(TKRBitmap& image, const TButtonFace& look) {
    const int w = look.Width, h = look.Height;
    FillRect(image, {0, 0, w, h}, clBtnFace);
    const bool red = look.SelectColor == clRed;
    TColor dark = clBlack;
    if (!look.Enabled)
        dark = clBtnShadow;
    else if (look.Focused)
        dark = red ? 0x000080 : 0x800000;
    if (look.Focused) FrameRect(image, {0, 0, w, h}, red ? clRed : clBlue);
    if (look.Down) {
        Bevel(image, 1, 1, w - 2, h - 2, dark, clWhite);
        Bevel(image, 2, 2, w - 3, h - 3, clBtnShadow, cl3DLight);
    } else {
        Bevel(image, 1, 1, w - 2, h - 2, clWhite, dark);
        Bevel(image, 2, 2, w - 3, h - 3, cl3DLight, clBtnShadow);
    }
}

// The glyph opaque; a destination smaller than the picture takes it scaled down, each pixel
// from the source pixel under its centre.
void DrawPlainGlyph(TKRBitmap& image, const TButtonFace& look) {
    if (look.Glyph.IsNull()) return;
    const TRect source = GlyphSource(look.Glyph, look.Enabled);
    const TRect d = GlyphDestination(look, source.Width(), source.Height());
    if (d.IsEmpty()) return;
    for (int j = 0; j < d.Height(); ++j)
        for (int i = 0; i < d.Width(); ++i) {
            const int sx = source.Left + (2 * i + 1) * source.Width() / (2 * d.Width());
            const int sy = source.Top + (2 * j + 1) * source.Height() / (2 * d.Height());
            SetPixel(image, d.Left + i, d.Top + j, GetPixel(look.Glyph, sx, sy));
        }
}

}  // namespace kv
