#pragma once
// The C++ object behind one of the kit's windows: CreateWindowExW gets it as the creation
// parameter; from WM_NCCREATE on the window's GWLP_USERDATA holds it, and the object holds its
// window in the member given. Null for the few messages before WM_NCCREATE and after
// ForgetWindowObject. Threading: the window's thread.

#include <windows.h>

namespace kv {

template <class T>
T* WindowObject(HWND window, UINT message, LPARAM lParam, HWND T::*handle) {
    if (message == WM_NCCREATE) {
        auto* object = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        object->*handle = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    }
    return reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// At WM_NCDESTROY: the window is gone, the object stays.
template <class T>
void ForgetWindowObject(HWND window, T* object, HWND T::*handle) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    object->*handle = nullptr;
}

// Answers WM_PAINT: paint(HDC) draws through the context BeginPaint gives, clipped to the part
// to be drawn again.
template <class Paint>
LRESULT PaintMessage(HWND window, Paint paint) {
    PAINTSTRUCT ps;
    if (HDC dc = BeginPaint(window, &ps)) {
        paint(dc);
        EndPaint(window, &ps);
    }
    return 0;
}

}  // namespace kv
