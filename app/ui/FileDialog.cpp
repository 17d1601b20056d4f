#include "app/ui/MainClientArea.h"

#include "app/engine/FirmwareChoice.h"

#include <QFileDialog>
#include <QFileInfo>

namespace kv {

// Opens in the folder of the current file, so the next image of a series is one click away.
QString ChooseFirmwareFile(QWidget* parent, const QString& currentPath) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QString::fromUtf8(FirmwareFilterName.data(), qsizetype(FirmwareFilterName.size())));
    dialog.setDefaultSuffix(QString::fromUtf8(FirmwareExtension.data(), qsizetype(FirmwareExtension.size())));
    if (!currentPath.isEmpty()) dialog.setDirectory(QFileInfo(currentPath).absolutePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

}  // namespace kv
