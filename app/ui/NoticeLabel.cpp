#include "app/ui/NoticeLabel.h"

#include "app/draw/LabelTexts.h"
#include "app/ui/UiPaint.h"

#include <QPainter>
#include <QStyleOption>

namespace kv {

TNoticeLabel::TNoticeLabel(QWidget* parent, const QString& text, const QRect& place)
    : QLabel(text, parent) {
    setGeometry(place);
    setAlignment(Qt::AlignCenter);
}

// The colour as a label's own painting takes it: from the palette's group for the widget's
// state (disabled, inactive, active).
void TNoticeLabel::paintEvent(QPaintEvent*) {
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    DrawUiText(painter, NoticeText(width(), height(), text().toStdString(),
                                   ToTColor(option.palette.color(foregroundRole()))));
}

}  // namespace kv
