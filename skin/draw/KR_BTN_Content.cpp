// Glyph and caption: where they go, the glyph's drawing and the caption's copies.
#include "skin/draw/KR_BTN_Paint.h"

#include <algorithm>

namespace kv {

namespace {

constexpr int kMargin = 8;     // caption and glyph keep this far from the edges
constexpr int kGlyphGap = 7;   // between glyph and caption
constexpr TColor kDisabledText = 0x808080;

// The ratio must be exact: 32 x 16 holds two images, while 33 x 16 is a single picture.
bool IsDoubleGlyph(const TKRBitmap& glyph) { return glyph.Width() == 2 * glyph.Height(); }

int GlyphImageWidth(const TKRBitmap& glyph) {
    return IsDoubleGlyph(glyph) ? glyph.Height() : glyph.Width();
}

}  // namespace

TRect GlyphSource(const TKRBitmap& glyph, bool enabledImage) {
    if (!IsDoubleGlyph(glyph)) return {0, 0, glyph.Width(), glyph.Height()};
    const int h = glyph.Height();
    const int left = enabledImage ? 0 : h;
    return {left, 0, left + h, h};
}

// Here gw and gh are the size of one image, not of a double picture. With a width of 75, a caption
// of 30 and a glyph of 16, the centred case gives Left = (75 - 53) / 2 = 11 and Right = 27.
TRect GlyphDestination(const TButtonFace& face, int gw, int gh) {
    const int w = face.Width;
    TRect d;
    d.Top = (face.Height - gh) / 2;
    d.Bottom = std::min(d.Top + gh, face.Height);
    if (!face.HasCaption) {
        d.Left = (w - gw) / 2;
    } else if (face.Alignment == taLeftJustify) {
        d.Left = kMargin;
    } else if (face.Alignment == taRightJustify) {
        // The right edge stays at w - kMargin, so a narrow button loses glyph width instead: w =
        // 20 and gw = 16 give 0 to 12.
        d.Left = std::max(w - kMargin - gw, 0);
        d.Right = w - kMargin;
        return d;
    } else {
        d.Left = std::max(kMargin, (w - (face.CaptionWidth + gw + kGlyphGap)) / 2);
    }
    d.Right = std::min(d.Left + gw, w);
    return d;
}

// Must use the same margin and gap as GlyphDestination, or the two drift apart. In its centred
// example g is 23 and x = 22 / 2 + 23 = 34, seven pixels after the glyph's end at 27.
TPoint CaptionOrigin(const TButtonFace& face) {
    const int th = face.CaptionHeight;
    const int tw = face.CaptionWidth;
    const int g = face.Glyph.IsNull() ? 0 : GlyphImageWidth(face.Glyph) + kGlyphGap;
    const int w = face.Width;
    int x = 0;
    switch (face.Alignment) {
        case taLeftJustify: x = kMargin + g; break;
        // The caption stands left of the glyph here: w = 75, g = 23 and tw = 30 give x = 14, so
        // the text ends at 44 and the glyph starts at 51.
        case taRightJustify: x = std::max(kMargin, w - kMargin - g - tw); break;
        default: x = std::max(kMargin, (w - tw - g) / 2 + g); break;
    }
    return {x, std::max(0, (face.Height - th) / 2 - 1)};
}

void DrawGlyphTransparent(TKRBitmap& image, const TButtonFace& face, bool enabledImage) {
    const TKRBitmap& glyph = face.Glyph;
    if (glyph.IsNull() || face.Width <= 0 || face.Height <= 0) return;
    const TRect source = GlyphSource(glyph, enabledImage);
    // The bottom-left pixel of the whole picture sets the transparent colour, for the disabled
    // half of a double glyph too.
    const TColor transparent = GetPixel(glyph, 0, glyph.Height() - 1);
    const TRect d = GlyphDestination(face, source.Width(), source.Height());
    // A destination smaller than the image crops it at the right and bottom; nothing is scaled.
    const int columns = std::min(source.Width(), d.Width());
    const int rows = std::min(source.Height(), d.Height());
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const TColor c = GetPixel(glyph, source.Left + i, source.Top + j);
            if (c != transparent) SetPixel(image, d.Left + i, d.Top + j, c);
        }
}

// The rich look shows a pressed button in live colours even when it is disabled, and its
// automatic effect is raised only for a live button that is up.
TCaptionStrokes CaptionEffect(const TButtonFace& face, bool richLook) {
    TCaptionStrokes strokes;
    if (!face.HasCaption) return strokes;
    const bool live = richLook ? face.Down || face.Enabled : face.Enabled;
    TBtnKindFont effect = face.KindFont;
    // Settles bfAuto for the rich look, so the next line acts on the plain look alone. A disabled
    // rich button that is up comes out lowered.
    if (richLook && effect == bfAuto) effect = live && !face.Down ? bfRaised : bfLowered;
    if (effect == bfAuto) effect = face.Down ? bfLowered : bfRaised;
    const auto add = [&](int dx, int dy, TColor color) {
        strokes.Copies[strokes.Count++] = {dx, dy, color};
    };
    switch (effect) {
        case bfLowered:
            add(-1, -1, face.ShadowColor);
            add(1, 1, clWhite);
            break;
        case bfRaised:
            add(-1, -1, clWhite);
            add(1, 1, face.ShadowColor);
            break;
        case bfShadow: add(1, 1, face.ShadowColor); break;
        default: break;
    }
    // Added last so that the text covers its shadows; with at most two of those, Copies[3] is
    // enough.
    add(0, 0, live ? face.FontColor : kDisabledText);
    return strokes;
}

}  // namespace kv
