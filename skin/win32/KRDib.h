#pragma once
// The kit's pictures on a Win32 device context: a TKRBitmap becomes a 32-bit DIB section and is
// copied with BitBlt, or enlarged to the device pixels it is to fill: by a whole-number factor
// with StretchBlt (each pixel a square block, no smoothing), by any other factor by area
// (ScaledPicture, skin/draw/KRScale.h). TDibCanvas is an off-screen device context over such a section, for composing
// a window's picture and its texts before one copy to the screen.
//
// Threading: GUI thread only.

#include "skin/draw/KR_GDI.h"
#include "skin/draw/KRScale.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace kv {

class TDibCanvas {
public:
    // A width x height canvas compatible with `like` (the screen when null); black at first.
    TDibCanvas(HDC like, int width, int height);
    ~TDibCanvas();
    TDibCanvas(const TDibCanvas&) = delete;
    TDibCanvas& operator=(const TDibCanvas&) = delete;

    // False when the system could not make it; then every operation does nothing.
    bool Valid() const { return FBits != nullptr; }
    HDC DC() const { return FDC; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }

    // Writes the picture's pixels from (0, 0), clipped; reads them back (after GDI drew).
    void Load(const TKRBitmap& picture);
    TKRBitmap Read() const;

    // Copies the whole canvas to `target` at (x, y).
    void Draw(HDC target, int x, int y) const;

private:
    HDC FDC = nullptr;
    HBITMAP FBitmap = nullptr;
    HGDIOBJ FOldBitmap = nullptr;
    std::uint32_t* FBits = nullptr;
    int FWidth = 0;
    int FHeight = 0;
};

// The picture enlarged to fill `place` of `target`.
void DrawPicture(HDC target, const RECT& place, const TKRBitmap& picture);

// A colour of the kit as GDI takes it (system colours resolved).
inline COLORREF ToColorRef(TColor color) { return static_cast<COLORREF>(ColorToRGB(color)); }

}  // namespace kv
