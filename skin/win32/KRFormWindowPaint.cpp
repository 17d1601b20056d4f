// TKRFormWindow painting: the kit's picture of the form with its caption buttons, composed at
// 100 % and enlarged to the scale, then the icon and the caption text in the form's font, and
// one copy to the screen.
#include "skin/win32/KRFormWindow.h"

#include "platform/win32/WideText.h"
#include "skin/draw/KRFormC.h"
#include "skin/draw/KRFormPicture.h"
#include "skin/draw/KR_SBTNC.h"
#include "skin/win32/KRDib.h"
#include "skin/win32/KRSystem.h"

namespace kv {

void TKRFormWindow::Paint(HDC target) {
    int visible = 0;
    for (const TCaptionButton& button : FButtons)
        if (!IsRectEmpty(&button.Place)) ++visible;
    TFormLook look;
    look.Width = FSetup.Width;
    look.Height = FSetup.Height;
    look.Color = FSetup.Color;
    look.Texture = FSetup.Texture;
    look.HighColor = IsHighColor(ScreenColorDepth());
    look.Active = FActiveLook;
    look.Rich = RichLook();
    look.KindCaption = FSetup.KindCaption;
    look.VisibleButtons = static_cast<std::uint8_t>(visible);
    TKRBitmap picture = PaintFormPicture(look);
    if (picture.IsNull()) return;

    // Caption buttons of an inactive form show disabled.
    const TColorTexture scheme = look.Rich ? ctSilver : ctNone;
    for (const TCaptionButton& button : FButtons) {
        if (IsRectEmpty(&button.Place)) continue;
        TKRBitmap face(button.Place.right - button.Place.left, button.Place.bottom - button.Place.top);
        PaintSysGlyph(face, scheme, SysBtnState(FActiveLook, button.Pressed, button.Hot), button.Role);
        Blit(picture, button.Place.left, button.Place.top, face);
    }

    const SIZE size = OuterSize();
    TDibCanvas canvas(target, size.cx, size.cy);
    if (!canvas.Valid()) return;
    DrawPicture(canvas.DC(), {0, 0, size.cx, size.cy}, picture);
    if (FSetup.Icon) {
        const RECT icon = IconRect();
        DrawIconEx(canvas.DC(), icon.left, icon.top, FSetup.Icon, icon.right - icon.left,
                   icon.bottom - icon.top, 0, nullptr, DI_NORMAL);
    }
    PaintCaptionText(canvas.DC());
    canvas.Draw(target, 0, 0);
}

// The caption's text in the form's font made bold, a shadow first and the text one pixel up
// and left of it, vertically centred in the caption bar.
void TKRFormWindow::PaintCaptionText(HDC dc) const {
    const bool rich = RichLook();
    const TColor shadow = FActiveLook ? clBlack : clGray;
    const TColor text = FActiveLook ? (rich ? RGB(232, 232, 242) : clWhite)
                                    : (rich ? RGB(217, 224, 230) : clSilver);
    LOGFONTW bold{};
    GetObjectW(FFont, sizeof(bold), &bold);
    bold.lfWeight = FW_BOLD;
    HFONT font = CreateFontIndirectW(&bold);
    if (!font) return;
    const HGDIOBJ oldFont = SelectObject(dc, font);
    SIZE cell{};
    GetTextExtentPoint32W(dc, L"W", 1, &cell);
    const int h = cell.cy;

    RECT box = CaptionRect();
    const int pixel = FScale.Px(1);
    box.left += FScale.Px(FSetup.Icon ? 24 : 8) + pixel;
    box.right += pixel;
    box.top = (box.top + box.bottom - h) / 2 + pixel;
    box.bottom = box.top + h;

    std::wstring caption = L"  " + WideText(FSetup.Caption);
    const UINT format = DT_LEFT | DT_EXPANDTABS | DT_VCENTER | DT_NOPREFIX;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ToColorRef(shadow));
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &box, format);
    OffsetRect(&box, -pixel, -pixel);
    SetTextColor(dc, ToColorRef(text));
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &box, format);
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

}  // namespace kv
