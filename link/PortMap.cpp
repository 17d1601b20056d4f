#include "link/PortMap.h"

#include <cctype>
#include <charconv>

namespace kv {

namespace {

constexpr std::string_view OnBoardPrefix = "ttyS";

// k of an on-board UART ttyS<k>, or nothing.
std::optional<unsigned> OnBoardIndex(const std::string& name) {
    if (name.rfind(OnBoardPrefix, 0) != 0 || name.size() == OnBoardPrefix.size())
        return std::nullopt;
    unsigned k = 0;
    const char* first = name.data() + OnBoardPrefix.size();
    const char* last = name.data() + name.size();
    auto [end, error] = std::from_chars(first, last, k);
    if (error != std::errc() || end != last) return std::nullopt;
    return k;
}

const std::string& KeyOf(const TSerialDevice& device) {
    return device.StableKey.empty() ? device.Path : device.StableKey;
}

}  // namespace

TPortMap::TPortMap(TIniFile* settings) : FSettings(settings) {
    if (!FSettings) return;
    for (const std::string& key : FSettings->ReadSection(Section)) {
        const auto number = PortNumber(key);
        const std::string path = FSettings->ReadString(Section, key, "");
        if (number && !path.empty() && !FEntries.count(*number)) FEntries[*number] = path;
    }
}

std::string TPortMap::PortName(uint8_t number) { return "COM" + std::to_string(number); }

std::optional<uint8_t> TPortMap::PortNumber(const std::string& name) {
    if (name.size() < 4) return std::nullopt;
    for (size_t i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return std::nullopt;
    unsigned n = 0;
    auto [end, error] = std::from_chars(name.data() + 3, name.data() + name.size(), n);
    if (error != std::errc() || end != name.data() + name.size() || n < 1 || n > 255)
        return std::nullopt;
    return static_cast<uint8_t>(n);
}

std::string TPortMap::PathOf(uint8_t number) const {
    const auto entry = FEntries.find(number);
    return entry == FEntries.end() ? std::string() : entry->second;
}

std::optional<uint8_t> TPortMap::NumberOf(const TSerialDevice& device) const {
    for (const auto& [number, path] : FEntries)
        if (path == device.Path || (!device.StableKey.empty() && path == device.StableKey))
            return number;
    return std::nullopt;
}

void TPortMap::Assign(const std::vector<TSerialDevice>& present) {
    const TIniSave save(FSettings);  // many new devices, one wait for a locked file
    for (const TSerialDevice& device : present) {
        if (NumberOf(device)) continue;
        while (const auto number = FreeNumber(device))
            if (Enter(*number, KeyOf(device))) break;
    }
}

std::optional<uint8_t> TPortMap::FreeNumber(const TSerialDevice& device) const {
    // The system names it by number already (Windows): the number is its own.
    if (const auto n = PortNumber(device.Name); n && !FEntries.count(*n)) return n;
    if (const auto k = OnBoardIndex(device.Name); k && *k < 255 && !FEntries.count(*k + 1))
        return static_cast<uint8_t>(*k + 1);
    for (unsigned n = FirstFreeNumber; n <= 255; ++n)
        if (!FEntries.count(static_cast<uint8_t>(n))) return static_cast<uint8_t>(n);
    return std::nullopt;
}

bool TPortMap::Enter(uint8_t number, const std::string& path) {
    std::string held;
    if (FSettings && !FSettings->WriteNewString(Section, PortName(number), path, held)) {
        if (!held.empty()) {
            FEntries[number] = held;
            return false;
        }
        // The number holds for this run all the same; the owner may show why it was not kept.
        FWriteError = FSettings->LastError();
    }
    FEntries[number] = path;
    return true;
}

}  // namespace kv
