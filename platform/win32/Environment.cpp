#include "platform/Environment.h"

#include "platform/win32/WideText.h"

#include <cstdlib>
#include <string>

namespace kv {

const char* EnvironmentValue(const char* name) {
    thread_local std::string value;
    const wchar_t* wide = _wgetenv(WideText(name).c_str());
    if (!wide) return nullptr;
    value = Utf8Text(wide);
    return value.c_str();
}

}  // namespace kv
