// The plain look of a low-colour screen: a classic bevel in system colours, opaque glyph.
#include "skin/KR_BTN_Paint.h"

#include <QPainter>

namespace kv {

namespace {

// Top, left, bottom and right of the box L, T, Rt, B (inclusive): top and left in `light`,
// bottom and right in `dark`; the bottom line takes the corner it shares with the right one.
void Bevel(QImage& image, int L, int T, int Rt, int B, TColor light, TColor dark) {
    DrawLine(image, L, T, Rt, T, light);
    DrawLine(image, L, T, L, B + 1, light);
    DrawLine(image, L + 1, B, Rt + 1, B, dark);
    DrawLine(image, Rt, T, Rt, B, dark);
}

}  // namespace

void FillGlyphBackground(QImage& glyph) {
    if (glyph.isNull()) return;
    if (glyph.depth() < 24) glyph = glyph.convertToFormat(QImage::Format_RGB32);
    const TColor background = GetPixel(glyph, 0, glyph.height() - 1);
    const TColor face = ColorToRGB(clBtnFace);
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x)
            if (GetPixel(glyph, x, y) == background) SetPixel(glyph, x, y, face);
}

void DrawPlainFrame(QImage& image, const TButtonLook& look) {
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

void DrawPlainContent(QImage& image, const TButtonLook& look) {
    if (!look.Glyph.isNull()) {
        const QRect source = GlyphSource(look.Glyph, look.Enabled);
        const TRect d = GlyphDestination(look, source.width(), source.height());
        if (!d.IsEmpty()) {
            QPainter painter(&image);
            painter.drawImage(QRect(d.Left, d.Top, d.Width(), d.Height()), look.Glyph, source);
        }
    }
    DrawCaption(image, look, look.Enabled, look.KindFont);
}

}  // namespace kv
