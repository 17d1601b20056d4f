#include "app/win32/WinPushButton.h"

#include "app/win32/WinLook.h"
#include "platform/win32/WideText.h"

namespace kv {

TPushButton::TPushButton(HWND parent, int id, const RECT& place, const std::string& caption)
    : FHandle(CreateWindowExW(0, L"BUTTON", WideText(caption).c_str(),
                              WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | BS_PUSHBUTTON,
                              place.left, place.top, place.right - place.left,
                              place.bottom - place.top, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              GetModuleHandleW(nullptr), nullptr)) {
    SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont()), FALSE);
}

TPushButton::~TPushButton() {
    if (IsWindow(FHandle)) DestroyWindow(FHandle);
}

HWND TPushButton::Handle() const { return FHandle; }

void TPushButton::SetCaption(const std::string& caption) {
    SetWindowTextW(FHandle, WideText(caption).c_str());
}

void TPushButton::SetEnabled(bool enabled) { EnableWindow(FHandle, enabled); }

void TPushButton::SetVisible(bool visible) { ShowWindow(FHandle, visible ? SW_SHOWNA : SW_HIDE); }

bool TPushButton::Command(HWND control, int code) {
    if (control != FHandle || code != BN_CLICKED) return false;
    if (OnClick) OnClick();
    return true;
}

}  // namespace kv
