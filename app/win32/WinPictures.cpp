#include "app/win32/WinPictures.h"

#include "app/win32/WinLook.h"
#include "platform/win32/WideText.h"

#include <commctrl.h>

#include <algorithm>

namespace kv {
namespace {

void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF color) {
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ was = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    SelectObject(dc, was);
    DeleteObject(pen);
}

void Fill(HDC dc, const RECT& r, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void Text(HDC dc, RECT r, const std::string& text, COLORREF color, UINT format) {
    const std::wstring wide = WideText(text);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color);
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r, format | DT_NOPREFIX);
}

// The pictures of the tree's nodes, in the Qt window's colours.
struct TShape {
    bool Ellipse;
    RECT Box;
    COLORREF Pen;
    COLORREF Brush;
};

void DrawShapes(HDC dc, std::initializer_list<TShape> shapes) {
    for (const TShape& s : shapes) {
        HPEN pen = CreatePen(PS_SOLID, 1, s.Pen);
        HBRUSH brush = CreateSolidBrush(s.Brush);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        // The Qt rectangle of width w covers w + 1 pixels.
        Rectangle(dc, s.Box.left, s.Box.top, s.Box.right + 1, s.Box.bottom + 1);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
    }
}

void DrawNode(HDC dc, int image) {
    switch (image) {
        case 0:
            DrawShapes(dc, {{false, {1, 2, 14, 11}, RGB(30, 30, 60), RGB(70, 110, 170)},
                            {false, {3, 4, 12, 9}, RGB(30, 30, 60), RGB(200, 230, 255)},
                            {false, {4, 12, 11, 14}, RGB(30, 30, 60), RGB(120, 120, 120)}});
            break;
        case 17:
        case 18:
            DrawShapes(dc, {{false, {1, 4, 14, 14}, RGB(128, 96, 0), RGB(240, 200, 80)},
                            {false, {1, 2, 6, 4}, RGB(128, 96, 0), RGB(240, 200, 80)}});
            if (image == 18) {
                const POINT open[] = {{3, 7}, {15, 7}, {13, 14}, {1, 14}};
                HBRUSH brush = CreateSolidBrush(RGB(255, 230, 140));
                HGDIOBJ was = SelectObject(dc, brush);
                Polygon(dc, open, 4);
                SelectObject(dc, was);
                DeleteObject(brush);
            }
            break;
        case 21:
        case 22: {
            const bool selected = image == 22;
            DrawShapes(dc, {{false, {2, 3, 13, 13}, RGB(40, 40, 40),
                             selected ? RGB(90, 150, 230) : RGB(190, 190, 190)},
                            {false, {4, 5, 7, 7}, RGB(40, 40, 40),
                             selected ? RGB(255, 255, 120) : RGB(60, 160, 60)}});
            Line(dc, 4, 10, 11, 10, RGB(40, 40, 40));
            break;
        }
        default: break;
    }
}

}  // namespace

void DrawBevel(HDC dc, const RECT& r, bool raised) {
    const COLORREF topLeft = raised ? LightColor() : DarkColor();
    const COLORREF bottomRight = raised ? DarkColor() : LightColor();
    const int right = r.right - 1, bottom = r.bottom - 1;
    Line(dc, r.left, r.top, right, r.top, topLeft);
    Line(dc, r.left, r.top, r.left, bottom, topLeft);
    Line(dc, r.left, bottom, right + 1, bottom, bottomRight);
    Line(dc, right, r.top, right, bottom, bottomRight);
}

void DrawPanel(HDC dc, const RECT& r) {
    DrawBevel(dc, r, false);
    const RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    DrawBevel(dc, inner, true);
}

void DrawPercentBar(HDC dc, const RECT& r, int percent) {
    Fill(dc, r, FaceColor());
    DrawBevel(dc, r, false);
    const RECT inside{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    const int done = (inside.right - inside.left) * std::clamp(percent, 0, 100) / 100;
    if (done > 0) {
        const RECT bar{inside.left, inside.top, inside.left + done, inside.bottom};
        Fill(dc, bar, RGB(255, 0, 0));
        DrawBevel(dc, bar, true);
    }
    Text(dc, inside, std::to_string(percent) + "%", TextColor(), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

SIZE RaisedTextSize(HDC dc, const std::string& text) {
    const std::wstring wide = WideText(text);
    SIZE size{};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    return {size.cx + 1, size.cy + 1};
}

void DrawRaisedText(HDC dc, const RECT& r, const std::string& text) {
    const RECT under{r.left + 1, r.top + 1, r.right, r.bottom};
    Text(dc, under, text, LightColor(), DT_LEFT | DT_TOP | DT_SINGLELINE);
    Text(dc, r, text, TextColor(), DT_LEFT | DT_TOP | DT_SINGLELINE);
}

void DrawBlinkText(HDC dc, const RECT& r, const std::string& text, COLORREF color, bool shown) {
    if (shown) Text(dc, r, text, color, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

HIMAGELIST TreeImageList() {
    static HIMAGELIST list = [] {
        constexpr int Side = 16, Count = 23;
        HIMAGELIST images = ImageList_Create(Side, Side, ILC_COLOR24 | ILC_MASK, Count, 0);
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        // Magenta is the mask: no node picture uses it.
        constexpr COLORREF Clear = RGB(255, 0, 255);
        for (int image = 0; image < Count; ++image) {
            HBITMAP bitmap = CreateCompatibleBitmap(screen, Side, Side);
            HGDIOBJ was = SelectObject(dc, bitmap);
            Fill(dc, RECT{0, 0, Side, Side}, Clear);
            DrawNode(dc, image);
            SelectObject(dc, was);
            ImageList_AddMasked(images, bitmap, Clear);
            DeleteObject(bitmap);
        }
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        return images;
    }();
    return list;
}

}  // namespace kv
