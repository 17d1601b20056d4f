#pragma once
// What a drop onto the main window offers as a firmware file: exactly one local file whose name
// ends in ".dat" (any case), as the "..." dialog would let the operator choose it; anything else
// is no file. Threading: UI thread only.

#include <QString>

class QMimeData;

namespace kv {

// The file's path, or empty when the drop does not offer one firmware file.
QString DroppedFirmwareFile(const QMimeData* data);

}  // namespace kv
