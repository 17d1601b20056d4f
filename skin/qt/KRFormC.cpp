/*
 * Carries the kit's caption bar and menu glyphs over to Qt images. Both are painted in a TKRBitmap
 * first: the caption bar goes from the canvas to a bitmap and back, while a glyph is written into
 * an indexed image pixel by pixel. The glyph path relies on the image having the table of
 * MenuGlyphPalette, because the pixels store indexes into it.
 */
#include "skin/qt/KRFormC.h"

namespace kv {

namespace {

constexpr int kGlyphSize = 16;

bool IsGlyphBitmap(const QImage& bitmap) {
    return bitmap.width() == kGlyphSize && bitmap.height() == kGlyphSize &&
           bitmap.format() == QImage::Format_Indexed8 && bitmap.colorTable() == MenuGlyphPalette();
}

}  // namespace

void PaintCaptionBar(QImage* canvas, int width, std::uint8_t kind, bool inactive,
                     std::uint8_t buttonCount) {
    if (!canvas) return;
    // The painter starts from the canvas's present pixels, so what it leaves untouched survives
    // the copy back.
    TKRBitmap picture = ToKRBitmap(*canvas);
    PaintCaptionBar(picture, width, kind, inactive, buttonCount);
    CopyToQImage(picture, *canvas);
}

const QList<QRgb>& MenuGlyphPalette() {
    // Built on the first call and then shared, so the returned reference stays valid.
    static const QList<QRgb> palette = [] {
        QList<QRgb> table;
        for (const TColor color : MenuGlyphColors()) table << ToQRgb(color);
        return table;
    }();
    return palette;
}

// The picture holds palette colours only, so each pixel's index is exact.
bool BuildMenuGlyph(QImage* bitmap, bool enabled, TMenuGlyph glyph) {
    if (!bitmap) return false;
    // A fitting image is reused, which lets a caller build several glyphs in one QImage. The loop
    // below writes all 256 pixels, so nothing of the former glyph remains.
    if (!IsGlyphBitmap(*bitmap)) {
        *bitmap = QImage(kGlyphSize, kGlyphSize, QImage::Format_Indexed8);
        bitmap->setColorTable(MenuGlyphPalette());
    }
    const TKRBitmap picture = MenuGlyphPicture(enabled, glyph);
    for (int y = 0; y < kGlyphSize; ++y)
        for (int x = 0; x < kGlyphSize; ++x)
            bitmap->setPixel(x, y, static_cast<uint>(NearestPaletteIndex(picture.At(x, y))));
    return true;
}

}  // namespace kv
