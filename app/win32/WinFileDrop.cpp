/*
 * Turns a shell drop into a list of paths and accepts it as firmware only when it is one file with
 * a fitting name.
 */
#include "app/win32/WinFileDrop.h"

#include "app/engine/FirmwareChoice.h"
#include "platform/win32/WideText.h"

#include <shellapi.h>

namespace kv {

std::string DroppedFirmwareFile(const std::vector<std::wstring>& files) {
    if (files.size() != 1) return {};
    const std::string path = Utf8Text(files.front());
    return IsFirmwareFileName(path) ? path : std::string();
}

std::vector<std::wstring> TakeDroppedFiles(HDROP drop) {
    std::vector<std::wstring> files;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // The length returned leaves out the NUL, which the copy needs room for; it is cut off
        // again below.
        std::wstring file(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        DragQueryFileW(drop, i, file.data(), static_cast<UINT>(file.size()));
        file.resize(file.size() - 1);
        files.push_back(std::move(file));
    }
    // Frees the drop handle, so the caller must not use it again.
    DragFinish(drop);
    return files;
}

}  // namespace kv
