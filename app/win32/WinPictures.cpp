#include "app/win32/WinPictures.h"

#include "app/draw/BevelPicture.h"
#include "app/draw/LabelTexts.h"
#include "app/draw/PercentBarPicture.h"
#include "app/draw/TreePictures.h"
#include "platform/win32/WideText.h"
#include "skin/win32/KRDib.h"

#include <map>

namespace kv {
namespace {

TBevelColors BevelColors() { return {ColorToRGB(clBtnHighlight), ColorToRGB(clBtnShadow)}; }

RECT Scaled(const TRect& r, TScale scale) {
    const TRect s = scale.Px(r);
    return {s.Left, s.Top, s.Right, s.Bottom};
}

// 100 % pixels that cover a text of `devicePixels`: whole ones, so the text never loses a
// column.
int CoveringPixels(int devicePixels, TScale scale) {
    return (devicePixels * TScale::BaseDpi + scale.Dpi() - 1) / scale.Dpi();
}

}  // namespace

void DrawUiText(HDC dc, const TTextDraw& text, TScale scale) {
    if (text.Text.empty()) return;
    const std::wstring wide = WideText(text.Text);
    const int length = static_cast<int>(wide.size());
    RECT box = Scaled(text.Box, scale);
    UINT format = DT_NOPREFIX | (text.Place == tpCentre ? DT_CENTER : DT_LEFT | DT_TOP);
    if (text.Place == tpCentre) {
        RECT needed = box;
        DrawTextW(dc, wide.c_str(), length, &needed, format | DT_CALCRECT);
        box.top += ((box.bottom - box.top) - (needed.bottom - needed.top)) / 2;
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ToColorRef(text.Color));
    const int saved = SaveDC(dc);
    const RECT clip = Scaled(text.Box, scale);
    IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    DrawTextW(dc, wide.c_str(), length, &box, format);
    RestoreDC(dc, saved);
}

void DrawPanel(HDC dc, SIZE size, TScale scale) {
    DrawPicture(dc, {0, 0, size.cx, size.cy},
                PaintBevelPanel(scale.Unscaled(size.cx), scale.Unscaled(size.cy), BevelColors(),
                                ColorToRGB(clBtnFace)));
}

void DrawPercentBar(HDC dc, SIZE size, int percent, TScale scale) {
    TPercentBarLook look;
    look.Width = scale.Unscaled(size.cx);
    look.Height = scale.Unscaled(size.cy);
    look.Percent = percent;
    look.Bevel = BevelColors();
    look.Face = ColorToRGB(clBtnFace);
    look.Text = ColorToRGB(clBtnText);
    DrawPicture(dc, {0, 0, size.cx, size.cy}, PaintPercentBar(look));
    DrawUiText(dc, PercentBarText(look), scale);
}

void DrawRaisedLabel(HDC dc, SIZE size, const std::string& text, TScale scale) {
    for (const TTextDraw& t : RaisedLabelTexts(scale.Unscaled(size.cx), scale.Unscaled(size.cy), text,
                                               ColorToRGB(clBtnHighlight), ColorToRGB(clBtnText)))
        DrawUiText(dc, t, scale);
}

RECT LabelPlaceForText(HDC dc, int anchorX, int top, const std::string& text, bool rightAligned,
                      TScale scale) {
    const std::wstring wide = WideText(text);
    SIZE measured{};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &measured);
    const TRect place = RaisedLabelPlace(scale.Unscaled(anchorX), scale.Unscaled(top),
                                         CoveringPixels(measured.cx, scale),
                                         CoveringPixels(measured.cy, scale), rightAligned);
    return Scaled(place, scale);
}

void DrawBlinkLabel(HDC dc, SIZE size, const std::string& text, COLORREF color, bool shown,
                    TScale scale) {
    DrawUiText(dc, BlinkLabelText(scale.Unscaled(size.cx), scale.Unscaled(size.cy), text, color, shown),
               scale);
}

void DrawNotice(HDC dc, SIZE size, const std::string& text, TScale scale) {
    DrawUiText(dc, NoticeText(scale.Unscaled(size.cx), scale.Unscaled(size.cy), text, ColorToRGB(clBtnText)),
               scale);
}

HIMAGELIST TreeImageList(TScale scale) {
    static std::map<int, HIMAGELIST> lists;
    HIMAGELIST& list = lists[scale.Dpi()];
    if (list) return list;
    constexpr int Count = 23;
    const int side = scale.Px(TreeImageSide);
    list = ImageList_Create(side, side, ILC_COLOR24 | ILC_MASK, Count, 0);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    for (int image = 0; image < Count; ++image) {
        HBITMAP bitmap = CreateCompatibleBitmap(screen, side, side);
        HGDIOBJ was = SelectObject(dc, bitmap);
        DrawPicture(dc, {0, 0, side, side},
                    ScaledPicture(PaintTreeImage(image), side, side, TreeImageTransparent,
                                  ColorToRGB(clWindow)));
        SelectObject(dc, was);
        ImageList_AddMasked(list, bitmap, ToColorRef(TreeImageTransparent));
        DeleteObject(bitmap);
    }
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return list;
}

}  // namespace kv
