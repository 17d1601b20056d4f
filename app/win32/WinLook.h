#pragma once
// The plain look the main window's native controls share on Windows: the window's one font and
// its face colour. The labels and the progress bar draw in an enabled control's colours whatever
// the state of their panel: a run disables the panel, and the operator must still read the
// versions and the percentage.
//
// The window was laid out for an 8-point bold sans serif at 96 dpi, 11 pixels high; the font is
// the first of the system's faces that fills the same boxes: its own sans serif, else Tahoma,
// else a face with Arial's metrics (wine without fonts of its own: Liberation Sans, as the Qt
// window uses).
// Threading: UI thread only.

#include "skin/draw/KRScale.h"

#include <windows.h>

namespace kv {

// The window's font at the given scale; made once per scale, never freed.
HFONT WindowFont(TScale scale = {});
// The face of that font.
const wchar_t* WindowFace();

// The window's face colour, under every painted control.
COLORREF FaceColor();

}  // namespace kv
