#include "app/ui/RaisedLabel.h"

#include "app/ui/UiLook.h"

#include <QMouseEvent>
#include <QPainter>

namespace kv {

TRaisedLabel::TRaisedLabel(QWidget* parent, const QString& name, const QString& text, int left,
                           int top, Qt::Alignment alignment)
    : QWidget(parent), FText(text), FAlignment(alignment), FAnchorX(left) {
    setObjectName(name);
    move(left, top);
    // Placed by its left edge at design time, whatever its alignment.
    if (FAlignment & Qt::AlignRight) FAnchorX = left + TextSize().width();
    FitToText();
}

void TRaisedLabel::SetText(const QString& text) {
    if (text == FText) return;
    FText = text;
    FitToText();
    update();
}

// One pixel more each way for the raised copy.
QSize TRaisedLabel::TextSize() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(FText) + 1, metrics.height() + 1};
}

void TRaisedLabel::FitToText() {
    const QSize size = TextSize();
    const int left = (FAlignment & Qt::AlignRight) ? FAnchorX - size.width() : FAnchorX;
    setGeometry(left, y(), size.width(), size.height());
}

void TRaisedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect text = rect().adjusted(0, 0, -1, -1);
    const QPalette colors = NormalPalette(*this);
    painter.setPen(colors.color(QPalette::Light));
    painter.drawText(text.translated(1, 1), Qt::AlignLeft | Qt::AlignTop, FText);
    painter.setPen(colors.color(QPalette::WindowText));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop, FText);
}

void TRaisedLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        OnClick)
        OnClick();
}

}  // namespace kv
