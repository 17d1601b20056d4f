// TKRFormWindow input: what the caption answers to the pointer, the caption buttons' press /
// move-off / release rule, the icon, and the caption-button actions.
#include "skin/win32/KRFormWindow.h"

#include <windowsx.h>

#include <cstdlib>

namespace kv {

namespace {

// The system's commands come with -1 as their position, as from a program rather than a mouse.
constexpr LPARAM kNoPosition = -1;

bool Inside(const RECT& r, POINT p) { return PtInRect(&r, p) != FALSE; }

}  // namespace

int TKRFormWindow::ButtonAt(POINT device) const {
    for (std::size_t i = 0; i < FButtons.size(); ++i)
        if (Inside(ButtonRect(FButtons[i].Role), device)) return static_cast<int>(i);
    return -1;
}

bool TKRFormWindow::InIcon(POINT device) const { return Inside(IconRect(), device); }

// The caption outside the buttons and the icon is the system's handle for moving the window.
LRESULT TKRFormWindow::HitTest(LPARAM lParam) const {
    POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(FHandle, &at);
    if (FSetup.Moveable && Inside(CaptionRect(), at) && ButtonAt(at) < 0 && !InIcon(at))
        return HTCAPTION;
    return HTCLIENT;
}

void TKRFormWindow::MouseDown(UINT message, POINT at) {
    if (message != WM_LBUTTONDOWN) return;
    if (InIcon(at)) {
        FIconPress = FSetup.Moveable;
        FIconPressAt = at;
        return;
    }
    const int index = ButtonAt(at);
    if (index < 0) return;
    FButtons[static_cast<std::size_t>(index)].Pressed = true;
    SetCapture(FHandle);
    Redraw();
}

void TKRFormWindow::MouseMove(WPARAM keys, POINT at) {
    if (!FTracking && at.x >= 0) {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = FHandle;
        FTracking = TrackMouseEvent(&track) != FALSE;
    }
    // Dragging from the icon moves the window as the caption does.
    if (FIconPress && (keys & MK_LBUTTON) &&
        (std::abs(at.x - FIconPressAt.x) >= GetSystemMetrics(SM_CXDRAG) ||
         std::abs(at.y - FIconPressAt.y) >= GetSystemMetrics(SM_CYDRAG))) {
        FIconPress = false;
        SendMessageW(FHandle, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
        return;
    }
    const int under = ButtonAt(at);
    bool changed = false;
    for (std::size_t i = 0; i < FButtons.size(); ++i) {
        const bool hot = static_cast<int>(i) == under;
        changed |= FButtons[i].Hot != hot;
        FButtons[i].Hot = hot;
    }
    if (changed) Redraw();
}

// A press on a caption button keeps the mouse until the left button comes up: that release is
// the button's alone, and its command runs only when it comes over the pressed button. The
// mouse is given back before the command, which may open a box or destroy the window.
void TKRFormWindow::MouseUp(UINT message, POINT at) {
    TDesignation pressed = dNone;
    for (const TCaptionButton& button : FButtons)
        if (button.Pressed) pressed = button.Role;
    if (pressed != dNone) {
        if (message != WM_LBUTTONUP) return;
        const bool over = Inside(ButtonRect(pressed), at);
        if (GetCapture() == FHandle) ReleaseCapture();
        ReleaseButtons();
        if (over && FActiveLook) RunButton(pressed);
        return;
    }
    const bool onIcon = InIcon(at);
    FIconPress = false;
    if (onIcon) ShowSystemMenu();
}

void TKRFormWindow::ReleaseButtons() {
    bool changed = false;
    for (TCaptionButton& button : FButtons) {
        changed |= button.Pressed;
        button.Pressed = false;
    }
    if (changed) Redraw();
}

void TKRFormWindow::RunButton(TDesignation role) {
    switch (role) {
    case dMinimize: MinBtnAction(); break;
    case dMaximize:
    case dRestore: MaxBtnAction(); break;
    case dHelp: HlpBtnAction(); break;
    case dClose: ClsBtnAction(); break;
    case dNone: break;
    }
}

void TKRFormWindow::MinBtnAction() {
    SendMessageW(FHandle, WM_SYSCOMMAND, IsIconic(FHandle) ? SC_RESTORE : SC_MINIMIZE, kNoPosition);
}

void TKRFormWindow::MaxBtnAction() {
    SendMessageW(FHandle, WM_SYSCOMMAND, IsZoomed(FHandle) ? SC_RESTORE : SC_MAXIMIZE, kNoPosition);
}

void TKRFormWindow::HlpBtnAction() {
    SendMessageW(FHandle, WM_SYSCOMMAND, SC_CONTEXTHELP, kNoPosition);
}

void TKRFormWindow::ClsBtnAction() {
    SendMessageW(FHandle, WM_SYSCOMMAND, SC_CLOSE, kNoPosition);
}

}  // namespace kv
