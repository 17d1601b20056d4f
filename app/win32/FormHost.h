#pragma once
// TFormHost: the top-level window the main window's controls live on. Every message reaches
// OnMessage first; a close (button, system menu, Alt+F4, WM_CLOSE) asks OnCloseQuery and
// destroys the window only when it agrees. Threading: UI thread only.

#include <windows.h>

#include <functional>
#include <string>

namespace kv {

class TFormHost {
public:
    TFormHost(const wchar_t* className, const std::string& caption, SIZE outer, HICON icon);
    ~TFormHost();
    TFormHost(const TFormHost&) = delete;
    TFormHost& operator=(const TFormHost&) = delete;

    HWND Handle() const { return FHandle; }
    // The client pixels of the inner area's top-left corner (below the caption, inside the frame).
    POINT InnerOrigin() const;
    // Whole device pixels per pixel of the look.
    int Scale() const { return 1; }

    std::function<bool(UINT message, WPARAM wp, LPARAM lp, LRESULT& result)> OnMessage;
    std::function<bool()> OnCloseQuery;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp);
    HWND FHandle = nullptr;
};

}  // namespace kv
