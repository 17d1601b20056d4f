/*
 * A line edit holds its button as a child, places it anew on each resize, and passes clicks to a
 * callback, which may be empty.
 */
#include "app/ui/ButtonEdit.h"

namespace kv {

TButtonEdit::TButtonEdit(QWidget* parent, const QString& name, const QRect& place)
    : QLineEdit(parent), FButton(this) {
    setObjectName(name);
    setGeometry(place);
    setReadOnly(true);
    FButton.setObjectName(name + QStringLiteral("Button"));
    FButton.setText(QString::fromLatin1(FileEditButtonText));
    FButton.setCursor(Qt::ArrowCursor);
    // Keeps the text clear of the button, which lies over the right end of the edit.
    setTextMargins(0, 0, ButtonWidth, 0);
    QObject::connect(&FButton, &QToolButton::clicked, this, [this] {
        if (OnButtonClick) OnButtonClick();
    });
}

void TButtonEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    const TRect place = FileEditButtonPlace(width(), height());
    FButton.setGeometry(place.Left, place.Top, place.Width(), place.Height());
}

}  // namespace kv
