#pragma once
// The plain look shared by the main window's controls: the one font of the window, the
// button-face colour and the colours of an enabled control.
//
// The window was laid out for an 8-point bold sans serif of the old desktop; Liberation Sans (the
// free face with Arial's metrics) at 11 pixels bold fills the same boxes without clipping.
// Threading: UI thread only.

#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

namespace kv {

QFont WindowFont();
// clBtnFace as the modern desktop paints it.
QColor ButtonFaceColor();
// The widget's colours as an enabled widget shows them. The labels and the progress bar draw
// with these: a run disables the panel that holds them (so nothing on it takes input), and the
// operator must still read the versions and the percentage in their normal colours.
QPalette NormalPalette(const QWidget& widget);

}  // namespace kv
