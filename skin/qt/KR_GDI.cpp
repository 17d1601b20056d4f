/*
 * Moves pictures between the kit's TKRBitmap and QImage, and draws lines, outlines and text on a
 * QImage. Lines and outlines go through DrawOn, which copies the pixels into a kit bitmap, draws
 * there and copies them back. Text skips that round trip and is painted straight onto the image by
 * QPainter.
 */
#include "skin/qt/KR_GDI.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace kv {

namespace {

// Runs a drawing of the kit on the image's pixels.
template <typename Draw>
void DrawOn(QImage& image, Draw draw) {
    // The whole image is copied both ways, so even a one-pixel line costs time in proportion to
    // the image's size.
    TKRBitmap bitmap = ToKRBitmap(image);
    draw(bitmap);
    CopyToQImage(bitmap, image);
}

}  // namespace

QImage NewBitmap24(int width, int height) {
    // A negative size becomes 0, which gives a null image.
    return QImage(std::max(width, 0), std::max(height, 0), QImage::Format_BGR888);
}

QRgb ToQRgb(TColor color) {
    // System colours have to be resolved to plain RGB first, since the channel macros read the low
    // three bytes as they stand.
    color = ColorToRGB(color);
    return qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
}

TColor FromQRgb(QRgb rgb) {
    return RGB(static_cast<std::uint8_t>(qRed(rgb)), static_cast<std::uint8_t>(qGreen(rgb)),
               static_cast<std::uint8_t>(qBlue(rgb)));
}

QImage ToQImage(const TKRBitmap& bitmap, QImage::Format format) {
    QImage image(bitmap.Width(), bitmap.Height(), format);
    CopyToQImage(bitmap, image);
    return image;
}

TKRBitmap ToKRBitmap(const QImage& image) {
    TKRBitmap bitmap(image.width(), image.height());
    // pixel() answers in RGB for whatever format the image has; FromQRgb then drops the alpha.
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) bitmap.Put(x, y, FromQRgb(image.pixel(x, y)));
    return bitmap;
}

// The kit's pictures hold RGB values only, so the formats the kit makes are written straight.
void CopyToQImage(const TKRBitmap& bitmap, QImage& image) {
    // Only the area both share is written: a 19 x 19 picture on a 21 x 21 image leaves the last
    // two columns and rows as they were.
    const int w = std::min(bitmap.Width(), image.width());
    const int h = std::min(bitmap.Height(), image.height());
    const QImage::Format format = image.format();
    for (int y = 0; y < h; ++y) {
        if (format == QImage::Format_RGB32) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < w; ++x) line[x] = ToQRgb(bitmap.At(x, y));
        } else if (format == QImage::Format_BGR888) {
            uchar* line = image.scanLine(y);
            for (int x = 0; x < w; ++x) {
                const TColor c = bitmap.At(x, y);
                // Three bytes per pixel, blue first: pixel 2 starts at byte 6. Rows are fetched
                // with scanLine because QImage pads them to a multiple of four bytes.
                line[3 * x] = GetBValue(c);
                line[3 * x + 1] = GetGValue(c);
                line[3 * x + 2] = GetRValue(c);
            }
        } else {
            for (int x = 0; x < w; ++x) image.setPixel(x, y, ToQRgb(bitmap.At(x, y)));
        }
    }
}

TColor GetPixel(const QImage& image, int x, int y) {
    if (!image.valid(x, y)) return 0xFFFFFFFF;
    return FromQRgb(image.pixel(x, y));
}

void DrawLine(QImage& image, int x1, int y1, int x2, int y2, TColor color) {
    DrawOn(image, [&](TKRBitmap& b) { DrawLine(b, x1, y1, x2, y2, color); });
}

void RoundRectOutline(QImage& image, const TRect& r, int ellipseWidth, int ellipseHeight,
                      TColor color) {
    DrawOn(image, [&](TKRBitmap& b) { RoundRectOutline(b, r, ellipseWidth, ellipseHeight, color); });
}

int TextWidth(const QFont& font, const QString& text) {
    return QFontMetrics(font).horizontalAdvance(text);
}

int TextHeight(const QFont& font, const QString&) {
    const QFontMetrics metrics(font);
    return metrics.ascent() + metrics.descent();
}

void TextOut(QImage& image, int x, int y, const QString& text, const QFont& font, TColor color) {
    if (text.isEmpty() || image.isNull()) return;
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(ToQRgb(color)));
    // drawText wants the baseline while y is the top of the cell: with y 5 and an ascent of 12 the
    // text is drawn at 17.
    painter.drawText(x, y + QFontMetrics(font).ascent(), text);
}

}  // namespace kv
