#pragma once
// TKRFormWindow: the skinned top-level window on Win32, the twin of the Qt TKRForm. It has no
// system frame (WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX: the taskbar button and Alt+Space work);
// it blits the kit's picture of the form (background or texture, frame, caption bar in one of
// five looks, active or inactive), draws the icon and the caption text over it with GDI, and
// shows its caption buttons (the kit's pictures) with the kit's press / move-off / release
// rule: the button's command runs only when the left button comes up over the button it went
// down on (the button shows pressed until then, also with the pointer moved off), and only
// while the form is active (an inactive form shows its buttons disabled).
//
// Look: rich when the screen has 16 bits per pixel or more and KindCaption is not kcNone: the
// window region cuts the top corners round, the buttons are 21 x 21 ctSilver at a pitch of 23;
// plain otherwise: a rectangular window, 19 x 19 ctNone buttons at a pitch of 20. On a
// low-colour screen KindCaption and Texture are taken as kcNone and itNone.
//
// Moving: a left press on the caption outside the buttons and the icon starts the system's own
// move (the caption answers HTCAPTION); so does dragging from the icon. Releasing a mouse button
// over the icon opens the form's system menu (Restore, Minimize, a separator, Close, with the
// kit's glyphs); Alt+Space opens it too.
//
// Closing (the close button, the menu, Alt+F4, WM_CLOSE from anywhere) asks OnCloseQuery, and
// destroys the window only when it returns true (or is empty).
//
// Scale: the form takes its monitor's scale, whole or not, fitted to the monitor's work area
// (KRSystem.h), and Scale() of every size and place at 100 %: the outer size, the region, the
// inner origin (5, 29), the caption text's font. Its picture is composed at 100 % and enlarged
// by area (KRScale.h): the kit's pixel look at whole factors. A move to a monitor of another
// scale (WM_DPICHANGED) takes the rectangle the system suggests (the form tells the system its
// size at the new scale beforehand, WM_GETDPISCALEDSIZE), or the largest scale that fits the new
// work area there, and calls ScaleChanged() after the form has taken the new scale. So does a
// change of the screen (WM_DISPLAYCHANGE, a new work area) that leaves room for another scale.
//
// Derived windows put their own controls straight on Handle(), at InnerOrigin() plus their
// layout place at Scale(), and see every message of the window first in HandleMessage.
//
// Threading: GUI thread only; one thread per window, as Win32 wants.

#include "skin/draw/KRScale.h"
#include "skin/draw/KR_TYPE.h"

#include <windows.h>

#include <array>
#include <functional>
#include <string>

namespace kv {

struct TFormSetup {
    std::wstring ClassName = L"TKRForm";  // the window class, registered on first use
    std::string Caption;                  // UTF-8; drawn after two spaces, as the kit does
    int Width = 0;                        // the outer size at 100 %
    int Height = 0;
    HICON Icon = nullptr;                 // the window's icon (16 x 16 at (6, 7)); not owned
    TKindCaption KindCaption = kcPoints;
    TInvoiceTexture Texture = itNone;
    TColor Color = clBtnFace;             // background, and the texture's base
    TBorderIcons BorderIcons = biSystemMenu | biMinimize;  // close and minimize buttons
    bool Moveable = true;
    std::wstring FontName = L"MS Sans Serif";  // the form's font; the caption draws it bold
    int FontHeight = -11;                      // at 100 %, as LOGFONT's lfHeight
    bool FontBold = true;
};

class TKRFormWindow {
public:
    explicit TKRFormWindow(TFormSetup setup);
    // Destroys the window, if it still exists, without asking OnCloseQuery and without passing
    // its last messages to HandleMessage (the derived part is gone by then).
    virtual ~TKRFormWindow();
    TKRFormWindow(const TKRFormWindow&) = delete;
    TKRFormWindow& operator=(const TKRFormWindow&) = delete;

    // Makes the window, hidden, centred on the work area of the primary monitor, at the scale
    // of the monitor it lands on (or the largest that fits its work area). False when the system
    // refused (the class or the window).
    bool Create();
    // Null before Create and after the window is destroyed.
    HWND Handle() const { return FHandle; }

    TScale Scale() const { return FScale; }
    // The window's size at that scale.
    SIZE OuterSize() const;
    // The inner area's top-left corner (5, 29) and size, in device pixels.
    POINT InnerOrigin() const;
    SIZE InnerSize() const;
    // The form's font at the current scale, also the window's answer to WM_GETFONT. Owned by
    // the form and replaced on a scale change: a control given it by WM_SETFONT must be given
    // the new one in ScaleChanged.
    HFONT Font() const { return FFont; }

    const std::string& Caption() const { return FSetup.Caption; }
    void SetCaption(const std::string& utf8);

    bool RichLook() const;
    bool ActiveLook() const { return FActiveLook; }
    // A caption button's place in device pixels; empty when the form shows no such button.
    RECT ButtonRect(TDesignation role) const;
    // The caption bar and the icon's place, in device pixels (the icon's empty without one).
    RECT CaptionRect() const;
    RECT IconRect() const;

    // The caption-button actions; also what the system menu's items do.
    void MinBtnAction();
    void ClsBtnAction();
    void MaxBtnAction();
    void HlpBtnAction();

    void ShowSystemMenu();

    // Asked before the window is destroyed by a close from any source; empty: close.
    std::function<bool()> OnCloseQuery;
    // After a minimize command from any source has been carried out.
    std::function<void()> OnMinimize;

protected:
    // Every message of the window comes here first: return true with `result` set to answer it
    // alone, false to let the form handle it.
    virtual bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // After the form has taken a new scale (size, region, font): re-place the own controls.
    virtual void ScaleChanged() {}

private:
    struct TCaptionButton {
        TDesignation Role = dNone;
        RECT Place{};  // 100 % coordinates; empty when not shown
        bool Hot = false;
        bool Pressed = false;
    };

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT FormMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void ApplyScale(TScale scale);
    LRESULT DpiChanged(int dpi, const RECT& suggested);
    void WorkAreaChanged();
    void TakeScale(TScale scale, const RECT& place);
    void ApplyRegion();
    void LayoutButtons();
    void Paint(HDC target);
    void PaintCaptionText(HDC dc) const;
    int ButtonAt(POINT device) const;
    bool InIcon(POINT device) const;
    LRESULT HitTest(LPARAM lParam) const;
    void MouseDown(UINT message, POINT at);
    void MouseMove(WPARAM keys, POINT at);
    void MouseUp(UINT message, POINT at);
    void ReleaseButtons();
    void RunButton(TDesignation role);
    void Redraw();

    TFormSetup FSetup;
    HWND FHandle = nullptr;
    HFONT FFont = nullptr;
    TScale FScale;
    bool FActiveLook = false;
    bool FTracking = false;    // a WM_MOUSELEAVE is asked for
    bool FIconPress = false;   // a left press on the icon that a drag turns into a move
    POINT FIconPressAt{};
    std::array<TCaptionButton, 4> FButtons{};  // help, minimize, maximize, close
};

}  // namespace kv
