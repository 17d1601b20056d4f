/*
 * Writes the problem to standard error before opening the box, because exec blocks until the
 * operator closes it.
 */
#include "app/ui/SettingsBox.h"

#include <QMessageBox>

#include <iostream>

namespace kv {

void ShowSettingsProblem(QWidget* parent, const std::string& text) {
    std::cerr << "kalvera-update: " << text << '\n';
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Ошибка"), QString::fromStdString(text),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.exec();
}

}  // namespace kv
