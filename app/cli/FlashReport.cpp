// The flasher's final report: exit status, JSON, summary table.
#include "app/cli/FlashReport.h"

#include "platform/PrintableText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace kv {

namespace {

using nlohmann::json;

json PortJson(const TFlashResult& r) {
    const double rate = r.WriteSeconds > 0 ? static_cast<double>(r.Progress.BytesDone) / r.WriteSeconds : 0;
    json j = {
        {"port", r.Job.Port.Given},
        {"device_path", r.Job.Port.Path},
        {"model", r.Job.Model.Name},
        {"kind", r.Job.Model.Kind},
        {"family", r.Job.Model.Family},
        {"adapter_type", r.AdapterType},
        {"device_version", nullptr},
        {"file_version", nullptr},
        {"needs_update", nullptr},
        {"decision", r.DecisionText.empty() ? json(nullptr) : json(r.DecisionText)},
        {"blocks_written", r.Progress.BlocksDone},
        {"blocks_total", r.Progress.BlockCount},
        {"bytes_written", r.Progress.BytesDone},
        {"seconds", r.Seconds},
        {"bytes_per_second", rate},
        {"box", nullptr},
        {"exit_code", r.ExitCode},
    };
    if (r.Decision) {
        j["device_version"] = r.Decision->DeviceVersion;
        j["file_version"] = r.Decision->FileVersion;
        j["needs_update"] = r.Decision->NeedsUpdate;
    }
    if (r.HasBox)
        j["box"] = {{"kind", r.Box.Kind == mbkSuccess ? "ok" : "error"}, {"text", r.Box.Text}};
    return j;
}

}  // namespace

int OverallExitCode(const std::vector<TFlashResult>& results) {
    int code = 0;
    for (const TFlashResult& r : results) code = std::max(code, r.ExitCode);
    return code;
}

std::string ResultsJson(const std::vector<TFlashResult>& results, bool station) {
    json j;
    if (results.size() == 1 && !station) {
        j = PortJson(results.front());
    } else {
        j["ports"] = json::array();
        for (const TFlashResult& r : results) j["ports"].push_back(PortJson(r));
        j["exit_code"] = station ? StationExitCode(results) : OverallExitCode(results);
    }
    // A text from a device or a file name that is not UTF-8 must not end the report.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

const char* OutcomeName(int exitCode) {
    switch (exitCode) {
        case 0: return "written";
        case 1: return "usage";
        case 2: return "file refused";
        case 3: return "port failed";
        case 4: return "no answer";
        case 5: return "wrong device";
        case 6: return "not written";
        case 7: return "write failed";
        case 130: return "interrupted";
        default: return "failed";
    }
}

std::string FlashResultLine(const TFlashResult& r) {
    char line[256];
    std::snprintf(line, sizeof line, "result: %s (%d), device %s, %.1f s", OutcomeName(r.ExitCode),
                  r.ExitCode, r.Decision ? r.Decision->DeviceVersion.c_str() : "-", r.Seconds);
    return line;
}

namespace {

bool Failed(const TFlashResult& r) { return r.ExitCode != roWritten && r.ExitCode != roNotWritten; }

}  // namespace

std::string StationTally(const std::vector<TFlashResult>& results) {
    size_t updated = 0, failed = 0, skipped = 0;
    for (const TFlashResult& r : results) {
        if (r.ExitCode == roWritten) ++updated;
        else if (Failed(r)) ++failed;
        else ++skipped;
    }
    return "updated " + std::to_string(updated) + ", failed " + std::to_string(failed) +
           ", skipped " + std::to_string(skipped);
}

int StationExitCode(const std::vector<TFlashResult>& results) {
    int code = 0;
    for (const TFlashResult& r : results)
        if (Failed(r)) code = std::max(code, r.ExitCode);
    return code;
}

std::string SummaryTable(const std::vector<TFlashResult>& results) {
    size_t width = 4;
    for (const TFlashResult& r : results) width = std::max(width, PrintableName(r.Job.Port.Given).size());
    std::string table;
    char line[512];
    std::snprintf(line, sizeof line, "%-*s  %-8s  %-4s %-14s  %s\n", static_cast<int>(width), "port",
                  "device", "exit", "result", "seconds");
    table += line;
    for (const TFlashResult& r : results) {
        const std::string before = r.Decision ? r.Decision->DeviceVersion : "-";
        const char* name = r.Job.Check && r.ExitCode == 0 ? "needs update" : OutcomeName(r.ExitCode);
        std::snprintf(line, sizeof line, "%-*s  %-8s  %-4d %-14s  %.1f\n", static_cast<int>(width),
                      PrintableName(r.Job.Port.Given).c_str(), PrintableName(before).c_str(), r.ExitCode, name,
                      r.Seconds);
        table += line;
    }
    return table;
}

}  // namespace kv
