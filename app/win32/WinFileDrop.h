#pragma once
// What a drop onto the main window offers as a firmware file: exactly one file whose name ends
// in ".dat" (any case), as the "..." dialog would let the operator choose it; anything else is
// no file. Paths are UTF-8. Threading: UI thread only.

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace kv {

// The file's path, or empty when the files dropped are not one firmware file.
std::string DroppedFirmwareFile(const std::vector<std::wstring>& files);

// The files of a WM_DROPFILES; the drop is finished (its memory freed).
std::vector<std::wstring> TakeDroppedFiles(HDROP drop);

}  // namespace kv
