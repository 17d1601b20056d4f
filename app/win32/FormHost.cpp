/*
 * Creates a native window and routes its messages through WindowProc to the object whose pointer
 * lies in GWLP_USERDATA. Before the constructor stores that pointer, and after the destructor
 * clears it, messages get the default handling. OnMessage is asked first; a close it leaves alone
 * goes to OnCloseQuery, and WM_NCDESTROY nulls FHandle, so the destructor leaves a window already
 * gone alone.
 */
#include "app/win32/FormHost.h"

#include "app/win32/WinLook.h"
#include "platform/win32/WideText.h"

namespace kv {

TFormHost::TFormHost(const wchar_t* className, const std::string& caption, SIZE outer, HICON icon) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = icon;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = className;
    RegisterClassW(&wc);
    FHandle = CreateWindowExW(WS_EX_CONTROLPARENT, className, WideText(caption).c_str(),
                              WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
                              0, 0, outer.cx, outer.cy, nullptr, nullptr, wc.hInstance, nullptr);
    SetWindowLongPtrW(FHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TFormHost::~TFormHost() {
    if (!FHandle) return;
    SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0);
    DestroyWindow(FHandle);
}

POINT TFormHost::InnerOrigin() const {
    RECT window, client;
    GetWindowRect(FHandle, &window);
    GetClientRect(FHandle, &client);
    // Client point (0, 0) in screen coordinates. With the window's left at 100 and the client's at
    // 103, the result's x is 100 + 5 - 103 = 2.
    POINT origin{0, 0};
    ClientToScreen(FHandle, &origin);
    // The layout's inner area starts 5 pixels inside the frame, 29 rows below the outer top.
    return {window.left + 5 - origin.x, window.top + 29 - origin.y};
}

LRESULT CALLBACK TFormHost::WindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<TFormHost*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wp, lp);
    LRESULT result = 0;
    if (self->OnMessage && self->OnMessage(message, wp, lp, result)) return result;
    switch (message) {
        case WM_CLOSE:
            // A refusal also returns 0, as DefWindowProcW would destroy the window.
            if (!self->OnCloseQuery || self->OnCloseQuery()) DestroyWindow(window);
            return 0;
        case WM_NCDESTROY: self->FHandle = nullptr; break;
        default: break;
    }
    return DefWindowProcW(window, message, wp, lp);
}

}  // namespace kv
