/*
 * Takes a drop only if it holds a single local URL whose path passes the firmware name test; the
 * file is not opened.
 */
#include "app/ui/FileDrop.h"

#include "app/engine/FirmwareChoice.h"

#include <QMimeData>
#include <QUrl>

namespace kv {

QString DroppedFirmwareFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
    const QString path = urls.front().toLocalFile();
    return IsFirmwareFileName(path.toStdString()) ? path : QString();
}

}  // namespace kv
