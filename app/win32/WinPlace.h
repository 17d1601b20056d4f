#pragma once
// Where the main window goes on the screen, as the Qt window places itself: centred on the
// work area (the screen less its task bar) and kept on it; a second copy's window beside the
// first copy's centred place when the work area has room for both, otherwise shifted down and
// right, so the first window's caption stays in sight. A window larger than the work area gives
// way at the right and the bottom, never at the top or the left: its caption is the operator's
// only handle. Pure geometry. Threading: any.

#include <windows.h>

namespace kv {

POINT KeptOnScreen(const RECT& place, const RECT& screen);
POINT CentredPlace(SIZE size, const RECT& screen);
POINT SecondCopyPlace(SIZE size, const RECT& screen);

}  // namespace kv
