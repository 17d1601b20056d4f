// TKRFormWindow's system menu: a popup built afresh each time it opens, with the kit's glyphs;
// the chosen item runs once the menu has closed.
#include "skin/win32/KRFormWindow.h"

#include "platform/win32/WideText.h"
#include "skin/draw/KRFormC.h"
#include "skin/win32/KRDib.h"

#include <vector>

namespace kv {

namespace {

enum TMenuItem : UINT { miRestore = 1, miHelp, miMaximize, miMinimize, miClose };

// The glyph as a bitmap the menu shows, at the form's scale; the caller deletes it after the
// menu.
HBITMAP GlyphBitmap(bool enabled, TMenuGlyph glyph, TScale scale) {
    const TKRBitmap picture = MenuGlyphPicture(enabled, glyph);
    const int w = scale.Px(picture.Width()), h = scale.Px(picture.Height());
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    if (bitmap) {
        HDC dc = CreateCompatibleDC(screen);
        const HGDIOBJ old = SelectObject(dc, bitmap);
        DrawPicture(dc, {0, 0, w, h}, picture);
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    ReleaseDC(nullptr, screen);
    return bitmap;
}

class TMenuBuilder {
public:
    explicit TMenuBuilder(TScale scale) : FMenu(CreatePopupMenu()), FScale(scale) {}
    ~TMenuBuilder() {
        if (FMenu) DestroyMenu(FMenu);
        for (HBITMAP bitmap : FBitmaps) DeleteObject(bitmap);
    }
    TMenuBuilder(const TMenuBuilder&) = delete;
    TMenuBuilder& operator=(const TMenuBuilder&) = delete;

    HMENU Menu() const { return FMenu; }

    void Add(TMenuItem id, const char* text, bool enabled, TMenuGlyph glyph) {
        const std::wstring caption = WideText(text);
        MENUITEMINFOW item{};
        item.cbSize = sizeof(item);
        item.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE;
        item.wID = id;
        item.fState = enabled ? MFS_ENABLED : MFS_DISABLED;
        item.dwTypeData = const_cast<wchar_t*>(caption.c_str());
        if (HBITMAP bitmap = GlyphBitmap(enabled, glyph, FScale)) {
            FBitmaps.push_back(bitmap);
            item.fMask |= MIIM_BITMAP;
            item.hbmpItem = bitmap;
        }
        InsertMenuItemW(FMenu, GetMenuItemCount(FMenu), TRUE, &item);
    }

    void Separator() { AppendMenuW(FMenu, MF_SEPARATOR, 0, nullptr); }

private:
    HMENU FMenu;
    TScale FScale;
    std::vector<HBITMAP> FBitmaps;
};

}  // namespace

void TKRFormWindow::ShowSystemMenu() {
    if (!FHandle) return;
    TMenuBuilder menu(FScale);
    if (!menu.Menu()) return;
    const bool maximized = IsZoomed(FHandle) != FALSE;
    const bool minimized = IsIconic(FHandle) != FALSE;
    const TBorderIcons icons = FSetup.BorderIcons;
    if (icons & (biMinimize | biMaximize))
        menu.Add(miRestore, "&Восстановить", maximized || minimized, mgRestore);
    if (icons & biHelp) menu.Add(miHelp, "&Подсказка", true, mgHelp);
    if (icons & biMaximize) menu.Add(miMaximize, "&Развернуть", !maximized, mgMaximize);
    if (icons & biMinimize) menu.Add(miMinimize, "&Свернуть", !minimized, mgMinimize);
    if (icons & (biMinimize | biMaximize | biHelp)) menu.Separator();
    menu.Add(miClose, "&Закрыть   ALt + F4", true, mgClose);

    // A popup menu closes on a click elsewhere only when its owner is in the foreground.
    SetForegroundWindow(FHandle);
    RECT window{};
    GetWindowRect(FHandle, &window);
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(
        menu.Menu(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD,
        window.left + FScale.Px(5), window.top + FScale.Px(30), 0, FHandle, nullptr));
    switch (chosen) {
    case miRestore:
        if (maximized) MaxBtnAction();
        else if (minimized) MinBtnAction();
        break;
    case miHelp: HlpBtnAction(); break;
    case miMaximize: MaxBtnAction(); break;
    case miMinimize: MinBtnAction(); break;
    case miClose: ClsBtnAction(); break;
    default: break;
    }
}

}  // namespace kv
