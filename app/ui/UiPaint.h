#pragma once
// Brings the pictures of app/draw onto the main window's Qt widgets: a widget blits its
// picture and draws the texts the picture lists, in its own font, with Qt's font engine.
// Threading: UI thread only.

#include "app/draw/BevelPicture.h"
#include "app/draw/UiText.h"

#include <QPalette>

class QPainter;
class QWidget;

namespace kv {

TColor ToTColor(const QColor& color);
// The edge colours of a palette in its current colour group.
TBevelColors BevelColors(const QPalette& palette);

// Copies the picture onto the widget's top-left corner.
void BlitPicture(QWidget& widget, const TKRBitmap& picture);
// Draws the text in the painter's font.
void DrawUiText(QPainter& painter, const TTextDraw& text);

}  // namespace kv
