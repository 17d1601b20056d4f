/*
 * Supplies the font, the face colour and the palette that the window's controls share.
 */
#include "app/ui/UiLook.h"

#include <QWidget>

namespace kv {

QFont WindowFont() {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

QColor ButtonFaceColor() { return QColor(240, 240, 240); }

QPalette NormalPalette(const QWidget& widget) {
    QPalette palette = widget.palette();
    // Disabled is never chosen, and only the copy is changed, not the widget's own palette.
    palette.setCurrentColorGroup(widget.isActiveWindow() ? QPalette::Active : QPalette::Inactive);
    return palette;
}

}  // namespace kv
