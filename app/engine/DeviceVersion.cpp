/*
 * Formats a two-byte version as text and folds dotted text into one number, so that versions
 * compare as plain integers.
 */
#include "app/engine/DeviceVersion.h"

#include <charconv>
#include <cstdio>

namespace kv {

namespace {

uint32_t DecimalPart(std::string_view part) {
    int32_t value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // The end check refuses a part with trailing characters: "2a" counts as 0, not as 2.
    if (error != std::errc() || end != part.data() + part.size() || part.empty()) return 0;
    return static_cast<uint32_t>(value);
}

}  // namespace

std::string FormatDeviceVersion(uint8_t major, uint8_t minor) {
    char text[8];
    std::snprintf(text, sizeof text, major < 10 ? "%X.%02X" : "%02X.%02X", major, minor);
    return text;
}

uint32_t ParseVersion(std::string_view text) {
    uint32_t value = 0;
    for (;;) {
        const size_t dot = text.find('.');
        // With no dot left, substr takes the whole rest. "1.2.3" goes 1, 258, 66051.
        value = value * 256 + DecimalPart(text.substr(0, dot));
        if (dot == std::string_view::npos) return value;
        text.remove_prefix(dot + 1);
    }
}

}  // namespace kv
