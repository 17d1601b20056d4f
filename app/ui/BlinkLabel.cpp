/*
 * A timer flips one flag and asks for a repaint, and painting passes that flag on with the text
 * and colour. The timer is started by the show event and stopped by the hide event; the setters
 * repaint only on a real change.
 */
#include "app/ui/BlinkLabel.h"

#include "app/ui/UiPaint.h"

#include <QPainter>

namespace kv {

TBlinkLabel::TBlinkLabel(QWidget* parent, const QString& name, const QRect& place)
    : QWidget(parent) {
    setObjectName(name);
    setGeometry(place);
    FBlink.setInterval(BlinkMs);
    QObject::connect(&FBlink, &QTimer::timeout, this, [this] {
        FTextShown = !FTextShown;
        update();
    });
}

void TBlinkLabel::SetText(const QString& text) {
    if (text == FText) return;
    FText = text;
    update();
}

void TBlinkLabel::SetTextColor(const QColor& color) {
    if (color == FColor) return;
    FColor = color;
    update();
}

void TBlinkLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawUiText(painter, BlinkLabelText(width(), height(), FText.toStdString(), ToTColor(FColor),
                                       FTextShown));
}

// The blink starts with the text shown each time the label appears, and costs nothing while
// hidden.
void TBlinkLabel::showEvent(QShowEvent*) {
    // Hiding can stop the timer in the blank phase, and the flag would keep that value.
    FTextShown = true;
    FBlink.start();
}

void TBlinkLabel::hideEvent(QHideEvent*) { FBlink.stop(); }

}  // namespace kv
