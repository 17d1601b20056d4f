#include "app/ui/QtMessageBox.h"

#include "platform/MessageBoxHook.h"

#include <QMessageBox>

namespace kv {

void ShowQtMessageBox(QWidget* parent, const TMessageBoxRequest& request) {
    QMessageBox box(request.Kind == mbkSuccess ? QMessageBox::Information : QMessageBox::Critical,
                    QString::fromStdString(request.Caption), QString::fromStdString(request.Text),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.exec();
}

void InstallQtMessageBoxHook(QWidget* parent) {
    QPointer<QWidget> owner(parent);
    SetMessageBoxHook([owner](const TMessageBoxRequest& request) {
        ShowQtMessageBox(owner.data(), request);
    });
}

}  // namespace kv
