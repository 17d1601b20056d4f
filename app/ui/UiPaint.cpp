/*
 * Converts colours and pictures between Qt's types and those of the drawing code, and paints them
 * on widgets.
 */
#include "app/ui/UiPaint.h"

#include "skin/qt/KR_GDI.h"

#include <QPainter>
#include <QWidget>

namespace kv {

TColor ToTColor(const QColor& color) { return FromQRgb(color.rgb()); }

TBevelColors BevelColors(const QPalette& palette) {
    return {ToTColor(palette.color(QPalette::Light)), ToTColor(palette.color(QPalette::Dark))};
}

void BlitPicture(QWidget& widget, const TKRBitmap& picture) {
    // The temporary painter ends with this statement, so the caller may open its own afterwards
    // but must not have one active on the widget now.
    QPainter(&widget).drawImage(0, 0, ToQImage(picture));
}

void DrawUiText(QPainter& painter, const TTextDraw& text) {
    if (text.Text.empty()) return;
    const QRect box(text.Box.Left, text.Box.Top, text.Box.Width(), text.Box.Height());
    const int flags = text.Place == tpCentre ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignTop);
    painter.setPen(QColor::fromRgb(ToQRgb(text.Color)));
    painter.drawText(box, flags, QString::fromStdString(text.Text));
}

}  // namespace kv
