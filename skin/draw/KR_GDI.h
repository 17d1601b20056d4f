#pragma once
// KR_GDI: the kit's own picture and the pixel primitives that draw on it, free of any toolkit.
//
// TKRBitmap is the kit's image: every picture of the kit (caption bar, caption buttons,
// textures, glyphs, button faces) is made as one, and a front end only blits it. Its pixels are
// TColor values 0x00BBGGRR, row by row. Colours given to the routines may be system colours;
// the routines resolve them. Coordinates outside the picture are clipped silently, like a
// device context clips.
//
// Lines follow the classic rule: the end point is not drawn, so a horizontal line from (a, y)
// to (b, y) with a < b colours a .. b-1, and one with b < a runs leftwards and colours a .. b+1.
//
// Text is no part of it: a picture that carries text leaves it to the front end, which draws
// it in its own fonts onto the blitted picture.
//
// Threading: GUI thread only (system colours are read there); the pictures are plain data.

#include "skin/draw/KR_TYPE.h"

#include <cstdint>
#include <vector>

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

// The system's headers on Windows make these names macros; the kit's own functions are declared
// past them, and the macros (which compute the same values) come back afterwards.
#pragma push_macro("GetRValue")
#pragma push_macro("GetGValue")
#pragma push_macro("GetBValue")
#pragma push_macro("RGB")
#undef GetRValue
#undef GetGValue
#undef GetBValue
#undef RGB
constexpr std::uint8_t GetRValue(TColor c) { return static_cast<std::uint8_t>(c); }
constexpr std::uint8_t GetGValue(TColor c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t GetBValue(TColor c) { return static_cast<std::uint8_t>(c >> 16); }
constexpr TColor RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<TColor>(r) | static_cast<TColor>(g) << 8 | static_cast<TColor>(b) << 16;
}
#pragma pop_macro("RGB")
#pragma pop_macro("GetBValue")
#pragma pop_macro("GetGValue")
#pragma pop_macro("GetRValue")

// a * b / c on the exact product, rounded to the nearest integer with halves away from zero.
// Like the system routine, c = 0 or a result outside 32 bits yields -1.
int MulDiv(int a, int b, int c);

// The colour at step `position` (clamped into 0 .. steps-1) of a `steps`-step blend from
// `from` (step 0) to `to` (step steps-1). A blend of fewer than two steps is its start colour.
TColor BlendColor(TColor from, TColor to, int steps, int position);

struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint&) const = default;
};

class TKRBitmap {
public:
    TKRBitmap() = default;
    // Negative sizes count as 0. The pixels start black, as a fresh bitmap does.
    TKRBitmap(int width, int height);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool IsNull() const { return FWidth == 0 || FHeight == 0; }
    bool Valid(int x, int y) const { return x >= 0 && y >= 0 && x < FWidth && y < FHeight; }
    // Pixel (x, y) inside the picture, an RGB value.
    TColor At(int x, int y) const { return FPixels[Index(x, y)]; }
    void Put(int x, int y, TColor rgb) { FPixels[Index(x, y)] = rgb; }
    void Fill(TColor color);

private:
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * FWidth + x; }

    int FWidth = 0;
    int FHeight = 0;
    std::vector<TColor> FPixels;
};

// Outside the picture GetPixel yields 0xFFFFFFFF (no colour), SetPixel does nothing.
TColor GetPixel(const TKRBitmap& image, int x, int y);
void SetPixel(TKRBitmap& image, int x, int y, TColor color);

void DrawLine(TKRBitmap& image, int x1, int y1, int x2, int y2, TColor color);

// Fills r (right and bottom exclusive).
void FillRect(TKRBitmap& image, const TRect& r, TColor color);

// A one-pixel unfilled rectangle along r's outermost pixels.
void FrameRect(TKRBitmap& image, const TRect& r, TColor color);

// A one-pixel unfilled rounded rectangle over r (right and bottom exclusive) with a corner
// ellipse of ellipseWidth x ellipseHeight; a 6 x 6 corner is the diagonal (2,0), (1,1), (0,2).
void RoundRectOutline(TKRBitmap& image, const TRect& r, int ellipseWidth, int ellipseHeight,
                      TColor color);

// The colour as a 16-bit 5-6-5 picture keeps it: each channel cut to its bits and widened back
// by repeating its top bits.
TColor To565(TColor color);

// Copies `source` onto `target` with its top-left corner at (x, y), clipped.
void Blit(TKRBitmap& target, int x, int y, const TKRBitmap& source);

}  // namespace kv
