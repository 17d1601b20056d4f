#include "app/ui/PercentBar.h"

#include "app/ui/BevelPanel.h"
#include "app/ui/UiLook.h"

#include <QPainter>

namespace kv {

TPercentBar::TPercentBar(QWidget* parent, const QString& name, const QRect& place)
    : QWidget(parent) {
    setObjectName(name);
    setGeometry(place);
}

// What is drawn depends on the percentage alone: most blocks of a large image leave it as it is.
void TPercentBar::SetRange(uint32_t maximum, uint32_t position) {
    const int was = Percent();
    FMaximum = maximum;
    FPosition = position;
    if (Percent() != was) update();
}

int TPercentBar::Percent() const {
    if (FMaximum == 0) return 0;
    if (FPosition >= FMaximum) return 100;
    return static_cast<int>(uint64_t{FPosition} * 100 / FMaximum);
}

void TPercentBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette colors = NormalPalette(*this);
    DrawBevel(painter, rect(), colors, false);
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    const int done = inside.width() * Percent() / 100;
    if (done > 0) {
        const QRect bar(inside.left(), inside.top(), done, inside.height());
        painter.fillRect(bar, Qt::red);
        DrawBevel(painter, bar, colors, true);
    }
    painter.setPen(colors.color(QPalette::WindowText));
    painter.drawText(inside, Qt::AlignCenter, QStringLiteral("%1%").arg(Percent()));
}

}  // namespace kv
