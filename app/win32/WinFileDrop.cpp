#include "app/win32/WinFileDrop.h"

#include "platform/win32/WideText.h"

#include <shellapi.h>

#include <cwctype>

namespace kv {

std::string DroppedFirmwareFile(const std::vector<std::wstring>& files) {
    if (files.size() != 1) return {};
    const std::wstring& path = files.front();
    static constexpr wchar_t Extension[] = L".dat";
    constexpr size_t Length = 4;
    if (path.size() <= Length) return {};
    for (size_t i = 0; i < Length; ++i)
        if (std::towlower(path[path.size() - Length + i]) != Extension[i]) return {};
    return Utf8Text(path);
}

std::vector<std::wstring> TakeDroppedFiles(HDROP drop) {
    std::vector<std::wstring> files;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::wstring file(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        DragQueryFileW(drop, i, file.data(), static_cast<UINT>(file.size()));
        file.resize(file.size() - 1);
        files.push_back(std::move(file));
    }
    DragFinish(drop);
    return files;
}

}  // namespace kv
