// The journal's record as a line of JSON, and back.
#include "app/engine/JournalRecord.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace kv {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

ordered_json TextOrNull(const std::string& text) { return text.empty() ? ordered_json(nullptr) : ordered_json(text); }

std::string TextOf(const json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

template <class T>
T NumberOf(const json& j, const char* key, T otherwise) {
    const auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<T>() : otherwise;
}

}  // namespace

std::string IsoUtcTime(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const auto seconds = floor<std::chrono::seconds>(when);
    const auto days = floor<std::chrono::days>(seconds);
    const year_month_day date(days);
    const hh_mm_ss time(seconds - days);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

std::string JournalLine(const TJournalRecord& r) {
    const ordered_json j = {
        {"time", r.Time},
        {"host", r.Host},
        {"user", r.User},
        {"program", r.Program},
        {"program_version", r.ProgramVersion},
        {"port", r.Port},
        {"device_path", r.DevicePath},
        {"adapter", TextOrNull(r.Adapter)},
        {"adapter_type", r.AdapterType},
        {"kind", r.Kind},
        {"model", r.Model},
        {"family", r.Family},
        {"version_before", TextOrNull(r.VersionBefore)},
        {"version_after", TextOrNull(r.VersionAfter)},
        {"file_path", r.FilePath},
        {"file_size", r.FileSize},
        {"file_version", r.FileVersion},
        {"file_sha256", TextOrNull(r.FileSha256)},
        {"exit_code", r.ExitCode},
        {"outcome", r.Outcome},
        {"box", TextOrNull(r.Box)},
        {"blocks_written", r.BlocksWritten},
        {"blocks_total", r.BlocksTotal},
        {"seconds", r.Seconds},
        {"plug", r.Plug ? ordered_json(r.Plug) : ordered_json(nullptr)},
    };
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<TJournalRecord> ParseJournalLine(const std::string& line) {
    const json j = json::parse(line, nullptr, false);
    if (!j.is_object() || !j.contains("time") || !j.contains("outcome")) return std::nullopt;
    TJournalRecord r;
    r.Time = TextOf(j, "time");
    r.Host = TextOf(j, "host");
    r.User = TextOf(j, "user");
    r.Program = TextOf(j, "program");
    r.ProgramVersion = TextOf(j, "program_version");
    r.Port = TextOf(j, "port");
    r.DevicePath = TextOf(j, "device_path");
    r.Adapter = TextOf(j, "adapter");
    r.AdapterType = NumberOf(j, "adapter_type", 0);
    r.Kind = NumberOf(j, "kind", -1);
    r.Model = TextOf(j, "model");
    r.Family = NumberOf(j, "family", 0);
    r.VersionBefore = TextOf(j, "version_before");
    r.VersionAfter = TextOf(j, "version_after");
    r.FilePath = TextOf(j, "file_path");
    r.FileSize = NumberOf<uint64_t>(j, "file_size", 0);
    r.FileVersion = TextOf(j, "file_version");
    r.FileSha256 = TextOf(j, "file_sha256");
    r.ExitCode = NumberOf(j, "exit_code", 0);
    r.Outcome = TextOf(j, "outcome");
    r.Box = TextOf(j, "box");
    r.BlocksWritten = NumberOf<uint32_t>(j, "blocks_written", 0);
    r.BlocksTotal = NumberOf<uint32_t>(j, "blocks_total", 0);
    r.Seconds = NumberOf(j, "seconds", 0.0);
    r.Plug = NumberOf<uint32_t>(j, "plug", 0);
    return r;
}

}  // namespace kv
