#pragma once
// TButtonEdit: a read-only edit with one push button "..." at its right end, inside the frame
// (app/draw/FileEditPlace.h); both are drawn in the toolkit's own look, like the combo boxes.
// The text is set by the program only; OnButtonClick runs when the button is pressed.
// Threading: UI thread only.

#include "app/draw/FileEditPlace.h"

#include <QLineEdit>
#include <QToolButton>

#include <functional>

namespace kv {

class TButtonEdit : public QLineEdit {
public:
    static constexpr int ButtonWidth = FileEditButtonWidth;

    TButtonEdit(QWidget* parent, const QString& name, const QRect& place);

    QToolButton* Button() { return &FButton; }
    std::function<void()> OnButtonClick;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton FButton;
};

}  // namespace kv
