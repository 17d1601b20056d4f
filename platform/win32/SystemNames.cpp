#include "platform/SystemNames.h"

#include "platform/win32/WideText.h"

#include <windows.h>

namespace kv {

std::string HostName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    return GetComputerNameW(name, &size) ? Utf8Text(name) : "";
}

std::string UserName() {
    wchar_t name[257] = {};
    DWORD size = 257;
    return GetUserNameW(name, &size) ? Utf8Text(name) : "";
}

}  // namespace kv
