#pragma once
// KR_GDI, the Qt side: the kit's pictures (skin/draw/KR_GDI.h) brought to and from QImage, the
// pixel primitives on a QImage for code that holds one, and the text the pictures leave out.
//
// The primitives on a QImage draw through the kit's own ones on a copy of its pixels and write
// the result back in the image's own format, so a QImage shows exactly what a TKRBitmap would.
// Text is drawn with Qt's fonts, straight onto the image.
//
// Threading: GUI thread only (system colours and fonts are read there); the images themselves
// are plain data.

#include "skin/qt/KR_TYPE.h"
#include "skin/draw/KR_GDI.h"

#include <QFont>
#include <QImage>
#include <QString>

namespace kv {

// A 24-bit image (blue, green, red in memory, as a device-independent bitmap keeps them).
QImage NewBitmap24(int width, int height);

QRgb ToQRgb(TColor color);
TColor FromQRgb(QRgb rgb);

// The kit's picture as an image (24-bit unless told otherwise; text drawn on it later is
// blended in that format), and an image's pixels as the kit's picture.
QImage ToQImage(const TKRBitmap& bitmap, QImage::Format format = QImage::Format_BGR888);
TKRBitmap ToKRBitmap(const QImage& image);
// Writes the picture's pixels over the image's from (0, 0), clipped, keeping its format (not
// for indexed images).
void CopyToQImage(const TKRBitmap& bitmap, QImage& image);

// Outside the image GetPixel yields 0xFFFFFFFF (no colour).
TColor GetPixel(const QImage& image, int x, int y);

void DrawLine(QImage& image, int x1, int y1, int x2, int y2, TColor color);
void RoundRectOutline(QImage& image, const TRect& r, int ellipseWidth, int ellipseHeight,
                      TColor color);

// Text metrics as the classic canvas reports them: the height is ascent plus descent.
int TextWidth(const QFont& font, const QString& text);
int TextHeight(const QFont& font, const QString& text);

// Draws text with its cell's top-left corner at (x, y), background left as it is.
void TextOut(QImage& image, int x, int y, const QString& text, const QFont& font, TColor color);

}  // namespace kv
