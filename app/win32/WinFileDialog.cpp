/*
 * Runs the system's open dialog modally and turns its answer into a UTF-8 path, with an empty
 * string for no choice.
 */
#include "app/win32/WinFileDialog.h"

#include "app/engine/FirmwareChoice.h"
#include "app/win32/ModalLoop.h"
#include "platform/win32/WideText.h"

#include <commdlg.h>

namespace kv {
namespace {

// Filter pairs end in one NUL each and the list in two (the string's own NUL is the second).
std::wstring Filter() {
    return WideText(std::string(FirmwareFilterName)) + L'\0' + WideText(std::string(FirmwarePattern)) + L'\0';
}

std::wstring FolderOf(const std::wstring& path) {
    // Either separator counts: fw\a.dat gives fw, while a bare a.dat gives an empty string.
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

}  // namespace

std::string ChooseFirmwareFile(HWND owner, const std::string& currentPath) {
    std::wstring file(MAX_PATH * 4, L'\0');
    const std::wstring folder = FolderOf(WideText(currentPath));
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    // The dialog structure holds bare pointers, so the strings stay in named locals until the call
    // returns.
    const std::wstring filter = Filter();
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    const std::wstring extension = WideText(std::string(FirmwareExtension));
    dialog.lpstrDefExt = extension.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                   OFN_NOCHANGEDIR;
    const TModalLoop loop;
    // False stands for a cancel and for a failure alike, such as a path too long for the buffer.
    if (!GetOpenFileNameW(&dialog)) return {};
    return Utf8Text(file.c_str());
}

}  // namespace kv
