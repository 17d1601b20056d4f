/*
 * Draws a progress bar from a maximum and a position, which PercentDone reduces to one percentage.
 * SetRange stores the pair and asks for a repaint. The paint then gathers size, percentage and
 * palette colours into one look, and both the picture and its text are made from that look, so
 * they agree.
 */
#include "app/ui/PercentBar.h"

#include "app/draw/PercentBarPicture.h"
#include "app/ui/UiLook.h"
#include "app/ui/UiPaint.h"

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

int TPercentBar::Percent() const { return PercentDone(FMaximum, FPosition); }

void TPercentBar::paintEvent(QPaintEvent*) {
    const QPalette colors = NormalPalette(*this);
    const TPercentBarLook look{.Width = width(),
                               .Height = height(),
                               .Percent = Percent(),
                               .Bevel = BevelColors(colors),
                               .Face = ToTColor(colors.color(QPalette::Window)),
                               .Bar = clRed,
                               .Text = ToTColor(colors.color(QPalette::WindowText))};
    // The blit uses a painter of its own that ends with the call, so a second one can open on the
    // widget for the text on top.
    BlitPicture(*this, PaintPercentBar(look));
    QPainter painter(this);
    DrawUiText(painter, PercentBarText(look));
}

}  // namespace kv
