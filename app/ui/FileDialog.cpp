#include "app/ui/MainClientArea.h"

#include <QFileDialog>
#include <QFileInfo>

namespace kv {

// Opens in the folder of the current file, so the next image of a series is one click away.
QString ChooseFirmwareFile(QWidget* parent, const QString& currentPath) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Прошивка для ОРПУ (*.dat)"));
    dialog.setDefaultSuffix(QStringLiteral("dat"));
    if (!currentPath.isEmpty()) dialog.setDirectory(QFileInfo(currentPath).absolutePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

}  // namespace kv
