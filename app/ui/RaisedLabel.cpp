/*
 * Draws a line of text with a light copy under it and keeps the widget fitted to that text.
 * FAnchorX holds the edge that stays put; each change of text is measured again and the geometry
 * follows from that edge and the current y.
 */
#include "app/ui/RaisedLabel.h"

#include "app/draw/LabelTexts.h"
#include "app/ui/UiLook.h"
#include "app/ui/UiPaint.h"

#include <QMouseEvent>
#include <QPainter>

namespace kv {

TRaisedLabel::TRaisedLabel(QWidget* parent, const QString& name, const QString& text, int left,
                           int top, Qt::Alignment alignment)
    : QWidget(parent), FText(text), FAlignment(alignment), FAnchorX(left) {
    setObjectName(name);
    // TextPlace reads y(), so the move must come before the first fit.
    move(left, top);
    // Placed by its left edge at design time, whatever its alignment.
    if (FAlignment & Qt::AlignRight) FAnchorX = left + TextPlace(left).width();
    // With left 100 and a place 40 wide, a right-aligned label has its anchor at 140; a later text
    // 60 wide then starts at 80.
    FitToText();
}

void TRaisedLabel::SetText(const QString& text) {
    if (text == FText) return;
    FText = text;
    FitToText();
    update();
}

QRect TRaisedLabel::TextPlace(int anchorX) const {
    const QFontMetrics metrics(font());
    const TRect place = RaisedLabelPlace(anchorX, y(), metrics.horizontalAdvance(FText),
                                         metrics.height(), bool(FAlignment & Qt::AlignRight));
    return QRect(place.Left, place.Top, place.Width(), place.Height());
}

void TRaisedLabel::FitToText() { setGeometry(TextPlace(FAnchorX)); }

void TRaisedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette colors = NormalPalette(*this);
    for (const TTextDraw& text :
         RaisedLabelTexts(width(), height(), FText.toStdString(),
                          ToTColor(colors.color(QPalette::Light)),
                          ToTColor(colors.color(QPalette::WindowText))))
        DrawUiText(painter, text);
}

void TRaisedLabel::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that was pressed even when the pointer has left it, so
    // sliding off the label cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        OnClick)
        OnClick();
}

}  // namespace kv
