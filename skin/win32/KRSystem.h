#pragma once
// What the kit needs of the Win32 desktop: its system colours (GetSysColor, installed as the
// kit's source before main runs wherever this library is linked in), the screen's colour depth
// (read once) and the scale its windows are drawn at.
//
// Scale: the one place that decides it. A form takes its monitor's dots per inch, fitted to
// that monitor's work area (FittingScale, skin/draw/KRScale.h), when it is made and whenever
// the system moves it to a monitor of another scale; the form records its choice on its window,
// and every child window of the kit asks WindowScale, so a form and its controls never differ.
//
// Threading: GUI thread only.

#include "skin/draw/KRScale.h"

#include <windows.h>

namespace kv {

// Installs GetSysColor as the kit's source of system colours; true.
bool UseWin32SysColors();

// The screen's bits per pixel, read at first use (0, low-colour, when the system cannot say),
// or the figure a test forced.
int ScreenColorDepth();
void SetScreenColorDepthForTest(int depth);

// The dots per inch of the window's monitor as a DPI-aware window sees them; 96 where the
// system cannot tell (no per-monitor DPI call, or a process that is not DPI aware).
int WindowDpi(HWND window);

// The work area (the screen less its task bar) of the monitor that holds the most of `place`,
// or of the nearest one.
RECT WorkAreaOf(const RECT& place);

// The scale the form `form`, `outer` big at 100 %, takes at `dpi` on the monitor of `place`;
// recorded for WindowScale until ForgetFormScale (at the window's end).
TScale TakeFormScale(HWND form, int dpi, TSize outer, const RECT& place);
void ForgetFormScale(HWND form);

// The scale of a window of the kit: the one its top-level form took, else its own monitor's.
TScale WindowScale(HWND window);

}  // namespace kv
