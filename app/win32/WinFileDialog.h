#pragma once
// The open dialog of the firmware file: the system's own, filtered to "Прошивка для ОРПУ
// (*.dat)", default extension "dat", opening in the folder of the current file. Paths are UTF-8.
// Threading: UI thread only.

#include <windows.h>

#include <string>

namespace kv {

// The chosen file; empty when the operator cancelled.
std::string ChooseFirmwareFile(HWND owner, const std::string& currentPath);

}  // namespace kv
