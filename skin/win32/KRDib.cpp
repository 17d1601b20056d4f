#include "skin/win32/KRDib.h"

namespace kv {

namespace {

// A DIB pixel is blue, green, red, unused from the low byte; the kit's colour is red first.
constexpr std::uint32_t SwapRedBlue(std::uint32_t c) {
    return (c & 0x00FF00u) | (c & 0xFFu) << 16 | (c >> 16 & 0xFFu);
}

}  // namespace

TDibCanvas::TDibCanvas(HDC like, int width, int height) {
    if (width <= 0 || height <= 0) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: row 0 first, as the kit keeps them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    FDC = CreateCompatibleDC(like);
    if (!FDC) return;
    FBitmap = CreateDIBSection(FDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!FBitmap) return;
    FOldBitmap = SelectObject(FDC, FBitmap);
    FBits = static_cast<std::uint32_t*>(bits);
    FWidth = width;
    FHeight = height;
}

TDibCanvas::~TDibCanvas() {
    if (FOldBitmap) SelectObject(FDC, FOldBitmap);
    if (FBitmap) DeleteObject(FBitmap);
    if (FDC) DeleteDC(FDC);
}

void TDibCanvas::Load(const TKRBitmap& picture) {
    if (!Valid()) return;
    GdiFlush();
    const int w = std::min(FWidth, picture.Width());
    const int h = std::min(FHeight, picture.Height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            FBits[static_cast<std::size_t>(y) * FWidth + x] = SwapRedBlue(picture.At(x, y));
}

TKRBitmap TDibCanvas::Read() const {
    TKRBitmap picture(FWidth, FHeight);
    if (!Valid()) return picture;
    GdiFlush();
    for (int y = 0; y < FHeight; ++y)
        for (int x = 0; x < FWidth; ++x)
            picture.Put(x, y, SwapRedBlue(FBits[static_cast<std::size_t>(y) * FWidth + x]));
    return picture;
}

void TDibCanvas::Draw(HDC target, int x, int y) const {
    if (!Valid()) return;
    GdiFlush();
    BitBlt(target, x, y, FWidth, FHeight, FDC, 0, 0, SRCCOPY);
}

void DrawPicture(HDC target, const RECT& place, const TKRBitmap& picture) {
    const int w = place.right - place.left, h = place.bottom - place.top;
    if (picture.IsNull() || w <= 0 || h <= 0) return;
    const bool blocks = w % picture.Width() == 0 && h % picture.Height() == 0 &&
                        w / picture.Width() == h / picture.Height();
    TDibCanvas canvas(target, blocks ? picture.Width() : w, blocks ? picture.Height() : h);
    if (!canvas.Valid()) return;
    if (!blocks) {
        canvas.Load(ScaledPicture(picture, w, h));
        canvas.Draw(target, place.left, place.top);
        return;
    }
    canvas.Load(picture);
    GdiFlush();
    const int oldMode = SetStretchBltMode(target, COLORONCOLOR);
    StretchBlt(target, place.left, place.top, w, h, canvas.DC(), 0, 0, picture.Width(),
               picture.Height(), SRCCOPY);
    SetStretchBltMode(target, oldMode);
}

}  // namespace kv
