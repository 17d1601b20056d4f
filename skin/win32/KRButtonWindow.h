#pragma once
// TKRButtonWindow: the skinned push button as a Win32 child window, the twin of the Qt
// TKRButton as the main window sets it up: scheme ctDefault on the button-face colour, caption
// centred, no text effect, a normal (not toggle) button.
//
// The face is the kit's picture at 100 %, enlarged to Scale() (the scale its form took,
// KRSystem.h); the caption is drawn over it with GDI in the window's font (WM_SETFONT; until one
// is set, the font the parent answers WM_GETFONT with at each paint), the font's own size.
//
// Behaviour:
// - Any mouse button going down on it presses it (and captures the mouse); it is down until the
//   button comes up anywhere. OnClick runs when the left button comes up over it, after a left
//   press on it (a double click's second press does not click again).
// - Space or Enter going down while it has the focus, with no Shift, Ctrl or Alt, runs OnClick
//   at once and then presses it; the key coming up lifts it.
// - A press never takes the focus; the focus comes by Tab (WS_TABSTOP; it works with
//   IsDialogMessage, which passes Enter and Space on to it) or from the owner (SetFocus).
//   While focused its rim takes the selection colour.
// - A disabled button shows the disabled face, does not click and loses the focus look.
// - OnClick may destroy the button or its parent; nothing of the button is used afterwards.
//
// Threading: GUI thread only.

#include "skin/draw/KRScale.h"

#include <windows.h>

#include <functional>
#include <string>

namespace kv {

class TKRButtonWindow {
public:
    TKRButtonWindow() = default;
    // Destroys the window if it still exists.
    ~TKRButtonWindow();
    TKRButtonWindow(const TKRButtonWindow&) = delete;
    TKRButtonWindow& operator=(const TKRButtonWindow&) = delete;

    // Makes the visible child window at `place` (device pixels in the parent's client area)
    // with control id `id`. False when the system refused.
    bool Create(HWND parent, int id, const RECT& place, const std::string& captionUtf8);
    HWND Handle() const { return FHandle; }

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& utf8);
    bool Enabled() const;
    void SetEnabled(bool value);
    void SetVisible(bool value);

    bool Down() const { return FDown; }
    bool Focused() const { return FFocused; }
    TScale Scale() const;

    std::function<void()> OnClick;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HDC target);
    void Press();
    void Lift();
    void Click();
    void Redraw();

    HWND FHandle = nullptr;
    HFONT FFont = nullptr;  // given by WM_SETFONT; not owned
    std::string FCaption;
    bool FDown = false;
    bool FFocused = false;
    bool FClicked = false;  // a left press that a release over the button turns into a click
};

}  // namespace kv
