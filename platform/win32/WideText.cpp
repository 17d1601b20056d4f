#include "platform/win32/WideText.h"

#include <windows.h>

#include <cerrno>
#include <cwchar>
#include <utility>

namespace kv {

std::wstring WideText(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
    return wide;
}

std::string Utf8Text(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

std::string Utf8Text(const wchar_t* wide) { return wide ? Utf8Text(std::wstring(wide)) : ""; }

int ErrnoOf(uint32_t winError) {
    static constexpr std::pair<uint32_t, int> Table[] = {
        {ERROR_FILE_NOT_FOUND, ENOENT},   {ERROR_PATH_NOT_FOUND, ENOENT},
        {ERROR_INVALID_DRIVE, ENOENT},    {ERROR_BAD_NETPATH, ENOENT},
        {ERROR_ACCESS_DENIED, EACCES},    {ERROR_WRITE_PROTECT, EROFS},
        {ERROR_SHARING_VIOLATION, EBUSY}, {ERROR_LOCK_VIOLATION, EBUSY},
        {ERROR_DISK_FULL, ENOSPC},        {ERROR_HANDLE_DISK_FULL, ENOSPC},
        {ERROR_FILE_EXISTS, EEXIST},      {ERROR_ALREADY_EXISTS, EEXIST},
        {ERROR_DIRECTORY, ENOTDIR},       {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
        {ERROR_NOT_ENOUGH_MEMORY, ENOMEM}, {ERROR_OUTOFMEMORY, ENOMEM},
        {ERROR_INVALID_NAME, EINVAL},     {ERROR_INVALID_PARAMETER, EINVAL},
    };
    for (auto [code, error] : Table)
        if (code == winError) return error;
    return EIO;
}

// The path as the ANSI code page writes it; false when the page lacks one of its characters.
// Written back and compared, because a best-fit or default character would name another file.
bool AnsiOfUtf8(const std::string& utf8, std::string& ansi) {
    ansi.clear();
    const std::wstring wide = WideText(utf8);
    if (wide.empty()) return true;
    const int size = static_cast<int>(wide.size());
    const DWORD flags = GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int n = WideCharToMultiByte(CP_ACP, flags, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return false;
    ansi.assign(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, flags, wide.data(), size, ansi.data(), n, nullptr, nullptr);
    std::wstring back(wide.size(), L'\0');
    const int m = MultiByteToWideChar(CP_ACP, 0, ansi.data(), n, back.data(), size);
    return m == size && back == wide;
}

// False for bytes that are no text of the ANSI code page (a lead byte without its trail).
bool Utf8OfAnsi(const std::string& ansi, std::string& utf8) {
    utf8.clear();
    if (ansi.empty()) return true;
    const int size = static_cast<int>(ansi.size());
    const int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), size, nullptr, 0);
    if (n <= 0) return false;
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), size, wide.data(), n);
    utf8 = Utf8Text(wide);
    return true;
}

}  // namespace kv
