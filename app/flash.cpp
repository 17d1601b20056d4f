// kalvera-flash: the headless flasher. The window's engine, catalogue, file checks and serial
// component behind the options of a command line; no window, no display, no Qt.
#include "app/cli/FlashOptions.h"
#include "app/cli/FlashReport.h"
#include "app/cli/FlashSignals.h"
#include "app/cli/FlashSupervisor.h"
#include "app/cli/FlashTarget.h"
#include "app/engine/Settings.h"
#include "link/ComFriendlyName.h"
#include "platform/IniFile.h"
#include "platform/KvVersion.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>

namespace {

using namespace kv;

int UsageError(const std::string& text) {
    std::fprintf(stderr, "kalvera-flash: %s\nTry 'kalvera-flash --help'.\n", text.c_str());
    return roUsage;
}

// The window's settings file: the port map lives there.
std::string WindowSettingsPath(const char* argv0) {
    std::error_code ignored;
    const auto self = std::filesystem::canonical("/proc/self/exe", ignored);
    const auto folder = self.empty() ? std::filesystem::path(argv0).parent_path() : self.parent_path();
    return SettingsFilePath((folder / "kalvera-update").string());
}

// "trace.txt" for port "/dev/ttyUSB0" -> "trace.txt.ttyUSB0"; "COM3" -> "trace.txt.COM3".
std::string TraceFileOfPort(const std::string& trace, const std::string& port) {
    std::string name = port.starts_with("/dev/") ? port.substr(5) : port;
    for (char& c : name)
        if (c == '/') c = '_';
    return trace + '.' + name;
}

struct TJobs {
    std::vector<TFlashJob> List;
    std::string Error;
};

TJobs MakeJobs(const TFlashOptions& o, TPortMap& map) {
    TJobs jobs;
    const auto model = ResolveModel(o.Model, o.Rate, jobs.Error);
    if (!model) return jobs;
    const bool ask = !o.Yes && isatty(STDIN_FILENO);
    std::set<std::string> paths;
    for (const std::string& given : o.Ports) {
        const auto port = ResolvePort(given, map, jobs.Error);
        if (!port) return jobs;
        if (!paths.insert(port->Path).second) {
            jobs.Error = "port " + given + " names a device named before";
            return jobs;
        }
        TFlashJob job{*port, *model, o.File};
        if (!o.Trace.empty())
            job.TracePath = o.Ports.size() == 1 ? o.Trace : TraceFileOfPort(o.Trace, given);
        job.Check = o.Check;
        job.Force = o.Force;
        job.Fast = o.Fast;
        job.Yes = o.Yes;
        job.Ask = ask;
        jobs.List.push_back(job);
    }
    return jobs;
}

TFlashScreen::TMode ScreenMode(const TFlashOptions& o) {
    if (o.Quiet) return TFlashScreen::smQuiet;
    return isatty(STDERR_FILENO) ? TFlashScreen::smTerminal : TFlashScreen::smPipe;
}

void Report(const TFlashOptions& o, const std::vector<TFlashResult>& results) {
    if (o.Json) {
        std::printf("%s\n", ResultsJson(results).c_str());
        return;
    }
    if (o.Check && results.size() == 1 && results.front().Decision)
        std::printf("%s\n", DecisionText(*results.front().Decision).c_str());
    if (results.size() > 1) std::printf("%s", SummaryTable(results).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const TFlashOptions o = ParseFlashOptions({argv + 1, argv + argc});
    switch (o.Action) {
        case faHelp: std::fputs(FlashUsage(), stdout); return 0;
        case faVersion: std::printf("kalvera-flash %s\n", KV_VERSION); return 0;
        case faUsageError: return UsageError(o.Error);
        case faListModels: std::fputs(ModelList().c_str(), stdout); return 0;
        default: break;
    }

    TIniFile settings(WindowSettingsPath(argv[0]));
    TPortMap map(&settings);
    map.Assign(ScanSerialDevices());
    if (o.Action == faListPorts) {
        std::fputs(PortList(map).c_str(), stdout);
        return 0;
    }
    TJobs jobs = MakeJobs(o, map);
    if (!jobs.Error.empty()) return UsageError(jobs.Error);

    CatchStopSignals();
    std::vector<std::string> names;
    for (const TFlashJob& job : jobs.List) names.push_back(job.Port.Given);
    TFlashScreen screen(stderr, ScreenMode(o), names);
    TFlashSupervisor supervisor(std::move(jobs.List), screen);
    const std::vector<TFlashResult> results = supervisor.Run();
    Report(o, results);
    std::fflush(stdout);
    return OverallExitCode(results);
}
