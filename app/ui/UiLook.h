#pragma once
// The plain look shared by the main window's controls: the one font of the window and the
// button-face colour.
//
// The window was laid out for an 8-point bold sans serif of the old desktop; Liberation Sans (the
// free face with Arial's metrics) at 11 pixels bold fills the same boxes without clipping.
// Threading: UI thread only.

#include <QColor>
#include <QFont>

namespace kv {

QFont WindowFont();
// clBtnFace as the modern desktop paints it.
QColor ButtonFaceColor();

}  // namespace kv
