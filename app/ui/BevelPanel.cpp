#include "app/ui/BevelPanel.h"

#include <QPainter>

namespace kv {

TBevelPanel::TBevelPanel(QWidget* parent, const QString& name, const QRect& place)
    : QWidget(parent) {
    setObjectName(name);
    setGeometry(place);
}

void DrawBevel(QPainter& painter, const QRect& r, const QPalette& palette, bool raised) {
    const QColor topLeft = palette.color(raised ? QPalette::Light : QPalette::Dark);
    const QColor bottomRight = palette.color(raised ? QPalette::Dark : QPalette::Light);
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

void TBevelPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect outer = rect();
    DrawBevel(painter, outer, palette(), false);
    DrawBevel(painter, outer.adjusted(1, 1, -1, -1), palette(), true);
}

}  // namespace kv
