// What a port's name leads to on Windows: a COM port (COMn or \\.\COMn, in any case) is the
// serial device of its number; the system gives no other name to one.
#include "link/DeviceNode.h"

#include <cctype>
#include <charconv>
#include <string_view>

namespace kv {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

TDeviceNode InspectNode(const std::string& path, const std::string&) {
    std::string_view name = path;
    if (name.starts_with("\\\\.\\")) name.remove_prefix(4);
    if (!StartsWithNoCase(name, "COM")) return {};
    name.remove_prefix(3);
    uint64_t number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (error != std::errc() || end != name.data() + name.size() || number == 0) return {};
    return {nkSerial, {number, 0}};
}

}  // namespace kv
