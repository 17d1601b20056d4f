// Glyph and caption: where they go and how they are drawn.
#include "skin/KR_BTN_Paint.h"

#include <algorithm>

namespace kv {

namespace {

constexpr int kMargin = 8;     // caption and glyph keep this far from the edges
constexpr int kGlyphGap = 7;   // between glyph and caption
constexpr TColor kDisabledText = 0x808080;

// Only the exact ratio counts: 32 x 16 holds two images, while 48 x 16 is a single one.
bool IsDoubleGlyph(const QImage& glyph) { return glyph.width() == 2 * glyph.height(); }

int GlyphImageWidth(const QImage& glyph) {
    return IsDoubleGlyph(glyph) ? glyph.height() : glyph.width();
}

}  // namespace

QRect GlyphSource(const QImage& glyph, bool enabledImage) {
    if (!IsDoubleGlyph(glyph)) return glyph.rect();
    const int h = glyph.height();
    return QRect(enabledImage ? 0 : h, 0, h, h);
}

TRect GlyphDestination(const TButtonLook& look, int gw, int gh) {
    const int w = look.Width;
    TRect d;
    d.Top = (look.Height - gh) / 2;
    d.Bottom = std::min(d.Top + gh, look.Height);
    // Without a caption the glyph is centred, whatever the alignment.
    if (look.Caption.isEmpty()) {
        d.Left = (w - gw) / 2;
    } else if (look.Alignment == taLeftJustify) {
        d.Left = kMargin;
    } else if (look.Alignment == taRightJustify) {
        d.Left = std::max(w - kMargin - gw, 0);
        // The right edge stays at the margin even when Left is held at 0: width 20 and glyph 16
        // give 0 to 12, so only 12 columns are drawn.
        d.Right = w - kMargin;
        return d;
    } else {
        const int tw = TextWidth(look.Font, look.Caption);
        // Width 75, text 30 and glyph 16 give (75 - 53) / 2 = 11. CaptionOrigin splits the same
        // total and starts the text at 11 + 16 + 7 = 34, so a change to the gap or the sum must
        // reach both.
        d.Left = std::max(kMargin, (w - (tw + gw + kGlyphGap)) / 2);
    }
    d.Right = std::min(d.Left + gw, w);
    return d;
}

QPoint CaptionOrigin(const TButtonLook& look) {
    const int th = TextHeight(look.Font, "W");
    const int tw = TextWidth(look.Font, look.Caption);
    const int g = look.Glyph.isNull() ? 0 : GlyphImageWidth(look.Glyph) + kGlyphGap;
    const int w = look.Width;
    int x = 0;
    switch (look.Alignment) {
        case taLeftJustify: x = kMargin + g; break;
        // The text ends one gap before the glyph: at width 75 with a 16-pixel glyph it ends at 44,
        // and the glyph starts at 51.
        case taRightJustify: x = std::max(kMargin, w - kMargin - g - tw); break;
        default: x = std::max(kMargin, (w - tw - g) / 2 + g); break;
    }
    // One pixel above the centre: height 23 and text height 13 give 4. Text taller than the button
    // starts at 0.
    return {x, std::max(0, (look.Height - th) / 2 - 1)};
}

void DrawGlyphTransparent(QImage& image, const TButtonLook& look, bool enabledImage) {
    const QImage& glyph = look.Glyph;
    if (glyph.isNull() || look.Width <= 0 || look.Height <= 0) return;
    const QRect source = GlyphSource(glyph, enabledImage);
    // Taken from the bottom-left of the whole picture, so in a double glyph the enabled half sets
    // the transparent colour for both halves.
    const TColor transparent = GetPixel(glyph, 0, glyph.height() - 1);
    const TRect d = GlyphDestination(look, source.width(), source.height());
    // The glyph is never scaled; what exceeds the destination is cut off.
    const int columns = std::min(source.width(), d.Width());
    const int rows = std::min(source.height(), d.Height());
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const TColor c = GetPixel(glyph, source.x() + i, source.y() + j);
            if (c != transparent) SetPixel(image, d.Left + i, d.Top + j, c);
        }
}

void DrawCaption(QImage& image, const TButtonLook& look, bool enabledColors, TBtnKindFont effect) {
    if (look.Caption.isEmpty()) return;
    const QPoint p = CaptionOrigin(look);
    const int x = p.x(), y = p.y();
    const TColor text = enabledColors ? look.FontColor : kDisabledText;
    const auto out = [&](int dx, int dy, TColor color) {
        TextOut(image, x + dx, y + dy, look.Caption, look.Font, color);
    };
    // Here bfAuto depends on Down alone. PaintRich resolves it beforehand, because there a
    // disabled button that is not pressed gets the lowered effect.
    if (effect == bfAuto) effect = look.Down ? bfLowered : bfRaised;
    switch (effect) {
        case bfLowered:
            out(-1, -1, look.ShadowColor);
            out(1, 1, clWhite);
            break;
        case bfRaised:
            out(-1, -1, clWhite);
            out(1, 1, look.ShadowColor);
            break;
        case bfShadow: out(1, 1, look.ShadowColor); break;
        default: break;
    }
    // Drawn last, so the text covers the offset copies and only their edges remain visible.
    out(0, 0, text);
}

}  // namespace kv
