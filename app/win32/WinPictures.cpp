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

RECT Scaled(const TRect& r, int scale) {
    return {r.Left * scale, r.Top * scale, r.Right * scale, r.Bottom * scale};
}

}  // namespace

void DrawUiText(HDC dc, const TTextDraw& text, int scale) {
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

void DrawPanel(HDC dc, SIZE size, int scale) {
    DrawPicture(dc, 0, 0,
                PaintBevelPanel(size.cx / scale, size.cy / scale, BevelColors(), ColorToRGB(clBtnFace)),
                scale);
}

void DrawPercentBar(HDC dc, SIZE size, int percent, int scale) {
    TPercentBarLook look;
    look.Width = size.cx / scale;
    look.Height = size.cy / scale;
    look.Percent = percent;
    look.Bevel = BevelColors();
    look.Face = ColorToRGB(clBtnFace);
    look.Text = ColorToRGB(clBtnText);
    DrawPicture(dc, 0, 0, PaintPercentBar(look), scale);
    DrawUiText(dc, PercentBarText(look), scale);
}

void DrawRaisedLabel(HDC dc, SIZE size, const std::string& text, int scale) {
    for (const TTextDraw& t : RaisedLabelTexts(size.cx / scale, size.cy / scale, text,
                                               ColorToRGB(clBtnHighlight), ColorToRGB(clBtnText)))
        DrawUiText(dc, t, scale);
}

RECT LabelPlaceForText(HDC dc, int anchorX, int top, const std::string& text, bool rightAligned,
                      int scale) {
    const std::wstring wide = WideText(text);
    SIZE measured{};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &measured);
    // In the look's pixels, whole ones: the text never loses a column.
    const TRect place = RaisedLabelPlace(anchorX / scale, top / scale,
                                         (measured.cx + scale - 1) / scale,
                                         (measured.cy + scale - 1) / scale, rightAligned);
    return Scaled(place, scale);
}

void DrawBlinkLabel(HDC dc, SIZE size, const std::string& text, COLORREF color, bool shown,
                    int scale) {
    DrawUiText(dc, BlinkLabelText(size.cx / scale, size.cy / scale, text, color, shown), scale);
}

void DrawNotice(HDC dc, SIZE size, const std::string& text, int scale) {
    DrawUiText(dc, NoticeText(size.cx / scale, size.cy / scale, text, ColorToRGB(clBtnText)), scale);
}

HIMAGELIST TreeImageList(int scale) {
    static std::map<int, HIMAGELIST> lists;
    HIMAGELIST& list = lists[scale];
    if (list) return list;
    constexpr int Count = 23;
    const int side = TreeImageSide * scale;
    list = ImageList_Create(side, side, ILC_COLOR24 | ILC_MASK, Count, 0);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    for (int image = 0; image < Count; ++image) {
        HBITMAP bitmap = CreateCompatibleBitmap(screen, side, side);
        HGDIOBJ was = SelectObject(dc, bitmap);
        DrawPicture(dc, 0, 0, PaintTreeImage(image), scale);
        SelectObject(dc, was);
        ImageList_AddMasked(list, bitmap, ToColorRef(TreeImageTransparent));
        DeleteObject(bitmap);
    }
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return list;
}

}  // namespace kv
