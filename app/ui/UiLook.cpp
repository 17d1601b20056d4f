#include "app/ui/UiLook.h"

namespace kv {

QFont WindowFont() {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

QColor ButtonFaceColor() { return QColor(240, 240, 240); }

}  // namespace kv
