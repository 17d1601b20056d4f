/*
 * Shows messages as modal boxes, at once or after a hold is lifted. While FHeld is above zero the
 * engine's boxes queue up; the Release that brings it to zero shows them.
 */
#include "app/ui/QtMessageBox.h"

#include "platform/MessageBoxHook.h"

#include <QMessageBox>

#include <utility>

namespace kv {

void ShowQtMessageBox(QWidget* parent, const TMessageBoxRequest& request) {
    QMessageBox box(request.Kind == mbkSuccess ? QMessageBox::Information : QMessageBox::Critical,
                    QString::fromStdString(request.Caption), QString::fromStdString(request.Text),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.exec();
}

void TQtMessageBoxes::MessageBox(const TEngineBox& box) {
    if (FHeld > 0) {
        FWaiting.push_back(box);
        return;
    }
    ShowQtMessageBox(FOwner.data(), box);
}

void TQtMessageBoxes::Release() {
    // A Release without a Hold does nothing, so the count stays at zero or above; after two Holds
    // the first Release only lowers 2 to 1.
    if (FHeld == 0 || --FHeld > 0) return;
    // Taken first: a box's own loop may hold and release again.
    for (const TMessageBoxRequest& box : std::exchange(FWaiting, {})) ShowQtMessageBox(FOwner.data(), box);
}

void InstallQtMessageBoxHook(QWidget* parent) {
    // QPointer becomes null when the widget is destroyed, so the hook never holds a dangling
    // parent.
    QPointer<QWidget> owner(parent);
    SetMessageBoxHook([owner](const TMessageBoxRequest& request) {
        ShowQtMessageBox(owner.data(), request);
    });
}

}  // namespace kv
