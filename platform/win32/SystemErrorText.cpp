// Error texts from the system's message table.
#include "platform/win32/SystemErrorText.h"

#include "platform/win32/WideText.h"

#include <windows.h>

#include <cstring>
#include <string_view>

namespace kv {

std::string SystemErrorText(uint32_t winError) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, winError, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length == 0) return std::strerror(ErrnoOf(winError));  // a code the table lacks
    std::wstring line(text, length);
    LocalFree(text);
    while (!line.empty() && std::wstring_view(L"\r\n .").find(line.back()) != std::wstring_view::npos)
        line.pop_back();
    for (wchar_t& ch : line)
        if (ch == L'\r' || ch == L'\n') ch = L' ';
    return Utf8Text(line);
}

}  // namespace kv
