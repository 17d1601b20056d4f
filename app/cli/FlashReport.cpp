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
        {"low_latency", r.LowLatency},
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
        {"result", r.Word},
        {"trace_error", r.TraceEnd.empty() ? json(nullptr) : json(r.TraceEnd)},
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

TExitStatus ExitStatusOf(const TFlashResult& r) {
    if (r.Usage) return {ecUsage, "usage"};
    // The signal ended the run only where the engine saw the operator's end (or no run).
    const TRunOutcome outcome = r.Outcome.value_or(roNotWritten);
    if (r.Interrupted && (outcome == roNotWritten || outcome == roInterrupted))
        return {ecInterrupted, "interrupted"};
    const bool needsUpdate = r.Decision && r.Decision->NeedsUpdate;
    switch (outcome) {
        case roWritten: return {ecWritten, "written"};
        case roFileRefused: return {ecFileRefused, "file refused"};
        case roPortFailed: return {ecPortFailed, "port failed"};
        case roNoAnswer: return {ecNoAnswer, "no answer"};
        case roWrongDevice: return {ecWrongDevice, "wrong device"};
        case roNotWritten: return r.Job.Check && needsUpdate ? TExitStatus{ecWritten, "needs update"}
                                                              : TExitStatus{ecNotWritten, "not written"};
        case roWriteFailed: return {ecWriteFailed, "write failed"};
        case roInterrupted: return {ecInterrupted, "interrupted"};
    }
    return {ecWriteFailed, "write failed"};
}

bool IsFailure(int exitCode) { return exitCode != ecWritten && exitCode != ecNotWritten; }

int OverallExitCode(const std::vector<TFlashResult>& results) {
    int failure = 0;
    bool notWritten = false;
    for (const TFlashResult& r : results) {
        if (IsFailure(r.ExitCode)) failure = std::max(failure, r.ExitCode);
        notWritten |= r.ExitCode == ecNotWritten;
    }
    return failure ? failure : notWritten ? ecNotWritten : ecWritten;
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

std::string FlashResultLine(const TFlashResult& r) {
    char line[256];
    std::snprintf(line, sizeof line, "result: %s (%d), device %s, %.1f s", r.Word.c_str(),
                  r.ExitCode, r.Decision ? r.Decision->DeviceVersion.c_str() : "-", r.Seconds);
    return line;
}

std::string StationTally(const std::vector<TFlashResult>& results) {
    size_t updated = 0, failed = 0, skipped = 0;
    for (const TFlashResult& r : results) {
        if (r.Outcome == roWritten) ++updated;
        else if (IsFailure(r.ExitCode)) ++failed;
        else ++skipped;
    }
    return "updated " + std::to_string(updated) + ", failed " + std::to_string(failed) +
           ", skipped " + std::to_string(skipped);
}

int StationExitCode(const std::vector<TFlashResult>& results) {
    int code = 0;
    for (const TFlashResult& r : results)
        if (IsFailure(r.ExitCode)) code = std::max(code, r.ExitCode);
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
        std::snprintf(line, sizeof line, "%-*s  %-8s  %-4d %-14s  %.1f\n", static_cast<int>(width),
                      PrintableName(r.Job.Port.Given).c_str(), PrintableName(before).c_str(), r.ExitCode,
                      r.Word.c_str(), r.Seconds);
        table += line;
    }
    return table;
}

}  // namespace kv
