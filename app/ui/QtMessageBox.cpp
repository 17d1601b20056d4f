#include "app/ui/QtMessageBox.h"

#include "platform/MessageBoxHook.h"

#include <QMessageBox>
#include <QPointer>

namespace kv {

void InstallQtMessageBoxHook(QWidget* parent) {
    QPointer<QWidget> owner(parent);
    SetMessageBoxHook([owner](const TMessageBoxRequest& request) {
        QMessageBox box(request.Kind == mbkSuccess ? QMessageBox::Information
                                                   : QMessageBox::Critical,
                        QString::fromStdString(request.Caption),
                        QString::fromStdString(request.Text), QMessageBox::Ok, owner.data());
        box.setObjectName(QStringLiteral("MessageBox"));
        box.exec();
    });
}

}  // namespace kv
