/*
 * Compares the last four characters of a path with ".dat", folding ASCII capitals, so "A.DAT"
 * passes and "dat" is too short.
 */
#include "app/engine/FirmwareChoice.h"

#include <algorithm>

namespace kv {

bool IsFirmwareFileName(std::string_view path) {
    constexpr std::string_view suffix = ".dat";
    if (path.size() < suffix.size()) return false;
    const std::string_view end = path.substr(path.size() - suffix.size());
    return std::equal(end.begin(), end.end(), suffix.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
    });
}

}  // namespace kv
