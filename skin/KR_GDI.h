#pragma once
// KR_GDI: the pixel primitives of the skinned window kit.
//
// Every routine draws into a QImage and nothing else, so a look can be checked pixel by pixel on
// a tiny image without a window. Colours are TColor (0x00BBGGRR); the routines resolve system
// colours themselves. Coordinates outside the image are clipped silently, like a device
// context clips.
//
// Lines follow the classic rule: the end point is not drawn, so a horizontal line from (a, y)
// to (b, y) with a < b colours a .. b-1, and one with b < a runs leftwards and colours a .. b+1.
//
// Threading: GUI thread only (system colours and fonts are read there); the images themselves
// are plain data.

#include "skin/KR_TYPE.h"

#include <QFont>
#include <QImage>
#include <QString>

#include <cstdint>

namespace kv {

// A rectangle as the classic API keeps it: right and bottom lie just outside.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    TRect Inflated(int dx, int dy) const { return {Left - dx, Top - dy, Right + dx, Bottom + dy}; }
    bool operator==(const TRect&) const = default;
};

constexpr std::uint8_t GetRValue(TColor c) { return static_cast<std::uint8_t>(c); }
constexpr std::uint8_t GetGValue(TColor c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t GetBValue(TColor c) { return static_cast<std::uint8_t>(c >> 16); }
constexpr TColor RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<TColor>(r) | static_cast<TColor>(g) << 8 | static_cast<TColor>(b) << 16;
}

// a * b / c on the exact product, rounded to the nearest integer with halves away from zero.
// Like the system routine, c = 0 or a result outside 32 bits yields -1.
int MulDiv(int a, int b, int c);

// The colour at step `position` (clamped into 0 .. steps-1) of a `steps`-step blend from
// `from` (step 0) to `to` (step steps-1). A blend of fewer than two steps is its start colour.
TColor BlendColor(TColor from, TColor to, int steps, int position);

// A 24-bit image (blue, green, red in memory, as a device-independent bitmap keeps them).
QImage NewBitmap24(int width, int height);

QRgb ToQRgb(TColor color);
TColor FromQRgb(QRgb rgb);

// Outside the image GetPixel yields 0xFFFFFFFF (no colour), SetPixel does nothing.
TColor GetPixel(const QImage& image, int x, int y);
void SetPixel(QImage& image, int x, int y, TColor color);

void DrawLine(QImage& image, int x1, int y1, int x2, int y2, TColor color);

// Fills r (right and bottom exclusive).
void FillRect(QImage& image, const TRect& r, TColor color);

// A one-pixel unfilled rectangle along r's outermost pixels.
void FrameRect(QImage& image, const TRect& r, TColor color);

// A one-pixel unfilled rounded rectangle over r (right and bottom exclusive) with a corner
// ellipse of ellipseWidth x ellipseHeight; a 6 x 6 corner is the diagonal (2,0), (1,1), (0,2).
void RoundRectOutline(QImage& image, const TRect& r, int ellipseWidth, int ellipseHeight,
                      TColor color);

// Text metrics as the classic canvas reports them: the height is ascent plus descent.
int TextWidth(const QFont& font, const QString& text);
int TextHeight(const QFont& font, const QString& text);

// Draws text with its cell's top-left corner at (x, y), background left as it is.
void TextOut(QImage& image, int x, int y, const QString& text, const QFont& font, TColor color);

}  // namespace kv
