/*
 * Repaints the whole panel on each paint event as a picture worked out from its current size and
 * palette, so it keeps no image of its own.
 */
#include "app/ui/BevelPanel.h"

#include "app/ui/UiPaint.h"

namespace kv {

TBevelPanel::TBevelPanel(QWidget* parent, const QString& name, const QRect& place)
    : QWidget(parent) {
    setObjectName(name);
    setGeometry(place);
}

void TBevelPanel::paintEvent(QPaintEvent*) {
    const QPalette& colors = palette();
    BlitPicture(*this, PaintBevelPanel(width(), height(), BevelColors(colors),
                                       ToTColor(colors.color(QPalette::Window))));
}

}  // namespace kv
