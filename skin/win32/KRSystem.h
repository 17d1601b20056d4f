#pragma once
// What the kit needs of the Win32 desktop: its system colours (GetSysColor, installed as the
// kit's source before main runs wherever this library is linked in), the screen's colour depth
// (read once) and the whole-number scale of a window's monitor.
//
// Threading: GUI thread only.

#include <windows.h>

namespace kv {

// Installs GetSysColor as the kit's source of system colours; true.
bool UseWin32SysColors();

// The screen's bits per pixel, read at first use (0, low-colour, when the system cannot say),
// or the figure a test forced.
int ScreenColorDepth();
void SetScreenColorDepthForTest(int depth);

// max(1, dpi / 96) of the window's monitor; 1 where the system cannot tell (no per-monitor
// DPI call, or a window that is not DPI aware).
int WindowScale(HWND window);
// The same for a dpi figure, as WM_DPICHANGED brings it.
int ScaleOfDpi(unsigned dpi);

}  // namespace kv
