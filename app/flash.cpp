// kalvera-flash: the headless flasher. The window's engine, catalogue, file checks and serial
// component behind the options of a command line; no window, no display, no Qt.
#include "app/cli/FlashConsole.h"
#include "app/cli/FlashJournal.h"
#include "app/cli/FlashOptions.h"
#include "app/cli/FlashReport.h"
#include "app/cli/FlashSignals.h"
#include "app/cli/FlashSupervisor.h"
#include "app/cli/FlashTarget.h"
#include "app/engine/Settings.h"
#include "link/ComFriendlyName.h"
#include "link/DeviceNode.h"
#include "link/PortArrivals.h"
#include "link/PortMonitor.h"
#include "link/TraceLog.h"
#include "platform/IniFile.h"
#include "platform/KvVersion.h"
#include "platform/PrintableText.h"

#include <algorithm>
#include <cstdio>

namespace {

using namespace kv;

int UsageError(const std::string& text) {
    std::fprintf(stderr, "kalvera-flash: %s\nTry 'kalvera-flash --help'.\n", PrintableLine(text).c_str());
    return ecUsage;
}

// Help, version and the lists: a reader that went away before the end of the text is
// an interruption, not a success.
int Listed(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : ecInterrupted;
}

// A number given to a port this run that the settings file could not keep may name another
// port next time: the operator hears why, once.
void TellUnkeptPortNumbers(const TPortMap& map) {
    if (map.WriteError().empty()) return;
    std::fprintf(stderr, "kalvera-flash: номера портов не сохранены: %s\n", PrintableLine(map.WriteError()).c_str());
}

// The window's settings file: the port map lives there.
// Cut as text: the path is UTF-8, which a path object would take for the ANSI code page on
// Windows.
std::string WindowSettingsPath(const std::string& argv0) {
    const std::string self = ProgramFile().empty() ? argv0 : ProgramFile();
    const size_t slash = self.find_last_of("/\\");
    return SettingsFilePath(self.substr(0, slash == std::string::npos ? 0 : slash + 1) + "kalvera-update");
}

// "trace.txt" for port "/dev/ttyUSB0" -> "trace.txt.ttyUSB0"; "COM3" -> "trace.txt.COM3".
std::string TraceFileOfPort(const std::string& trace, const std::string& port) {
    std::string name = port.starts_with("/dev/") ? port.substr(5) : port;
    for (char& c : name)
        if (c == '/') c = '_';
    return trace + '.' + name;
}

TFlashJob MakeJob(const TFlashOptions& o, const TModelTarget& model, const TPortTarget& port,
                  bool severalPorts, const std::string& journal) {
    const bool ownTrace = severalPorts && !o.Trace.empty();
    TFlashJob job{.Port = port, .Model = model, .File = o.File,
                  .TracePath = ownTrace ? TraceFileOfPort(o.Trace, port.Given) : o.Trace};
    job.Check = o.Check;
    job.Force = o.Force;
    job.Fast = o.Fast;
    job.Yes = o.Yes;
    job.Ask = !o.Yes && !o.Watch && InputIsTerminal();
    job.JournalPath = journal;
    if (!journal.empty()) job.Adapter = DeviceNameOf(port.Path);
    return job;
}

struct TJobs {
    std::vector<TFlashJob> List;
    std::string Error;
};

// One device, one run: paths are compared by the device they lead to (a node and a link to it,
// two links), a missing one by its text.
bool SameDevice(const TDeviceNode& a, const std::string& pathA, const TDeviceNode& b,
                const std::string& pathB) {
    if (a.Kind == nkMissing || b.Kind == nkMissing) return pathA == pathB;
    return a.Id == b.Id;
}

// Two ports whose names differ only in '/' against '_' (/dev/a_b, /dev/a/b) would share one
// trace file name: the later one takes the next free ".<n>" after it.
void KeepTraceApart(std::vector<TFlashJob>& jobs) {
    TFlashJob& last = jobs.back();
    if (last.TracePath.empty()) return;
    const auto taken = [&](const std::string& path) {
        return std::any_of(jobs.begin(), jobs.end() - 1, [&](const TFlashJob& j) { return j.TracePath == path; });
    };
    const std::string base = last.TracePath;
    for (int n = 2; taken(last.TracePath); ++n) last.TracePath = base + '.' + std::to_string(n);
}

TJobs MakeJobs(const TFlashOptions& o, const TModelTarget& model, TPortMap& map) {
    TJobs jobs;
    const std::string journal = FlashJournalPath(o);
    std::vector<TDeviceNode> nodes;
    for (const std::string& given : o.Ports) {
        const auto port = ResolvePort(given, map, jobs.Error);
        if (!port) return jobs;
        const TDeviceNode node = InspectNode(port->Path);
        for (size_t i = 0; i < nodes.size(); ++i)
            if (SameDevice(node, port->Path, nodes[i], jobs.List[i].Port.Path)) {
                jobs.Error = "port " + given + " is the same device as " + jobs.List[i].Port.Given;
                return jobs;
            }
        nodes.push_back(node);
        jobs.List.push_back(MakeJob(o, model, *port, o.Ports.size() > 1, journal));
        KeepTraceApart(jobs.List);
    }
    return jobs;
}

TFlashScreen::TMode ScreenMode(const TFlashOptions& o) {
    if (o.Quiet) return TFlashScreen::smQuiet;
    return ErrorIsTerminal() ? TFlashScreen::smTerminal : TFlashScreen::smPipe;
}

void Report(const TFlashOptions& o, const std::vector<TFlashResult>& results) {
    if (o.Json) {
        std::printf("%s\n", ResultsJson(results).c_str());
        return;
    }
    if (o.Check && results.size() == 1 && results.front().Decision)
        std::printf("%s\n", PrintableLine(DecisionText(*results.front().Decision)).c_str());
    if (results.size() > 1) std::printf("%s", SummaryTable(results).c_str());
}

int RunPorts(const TFlashOptions& o, const TModelTarget& model, TPortMap& map) {
    TJobs jobs = MakeJobs(o, model, map);
    if (!jobs.Error.empty()) return UsageError(jobs.Error);
    TFlashScreen screen(stderr, ScreenMode(o));
    TFlashSupervisor supervisor(screen);
    const std::vector<TFlashResult> results = supervisor.Run(jobs.List);
    Report(o, results);
    return OverallExitCode(results);
}

// Station mode: one line per event, each naming its device; the tally at the end.
int RunStation(const TFlashOptions& o, const TModelTarget& model) {
    std::string error;
    auto monitor = o.WatchFolder.empty() ? OpenPortMonitor(error) : OpenFolderMonitor(o.WatchFolder, error);
    if (!monitor) {
        std::fprintf(stderr, "kalvera-flash: cannot watch for devices: %s\n", PrintableLine(error).c_str());
        return ecPortFailed;
    }
    TPortArrivals arrivals(o.Only);
    TFlashScreen screen(stderr, o.Quiet ? TFlashScreen::smQuiet : TFlashScreen::smPipe, true);
    std::fprintf(stderr, "waiting for devices (%s); SIGINT ends\n", PrintableName(monitor->Source()).c_str());
    TFlashSupervisor supervisor(screen);
    const std::string journal = FlashJournalPath(o);
    uint32_t plugs = 0;
    const std::vector<TFlashResult> results =
        supervisor.RunStation(*monitor, arrivals, [&](const std::string& path) {
            TFlashJob job = MakeJob(o, model, TPortTarget{path, path, 1}, true, journal);
            job.Plug = ++plugs;
            // A device plugged in again keeps the trace of its earlier run.
            if (!job.TracePath.empty()) job.TracePath = TTraceLog::FreePath(job.TracePath);
            return job;
        });
    if (o.Json) std::printf("%s\n", ResultsJson(results, true).c_str());
    else std::printf("%s\n", StationTally(results).c_str());
    return StationExitCode(results);
}

}  // namespace

int main(int argc, char** argv) {
    IgnoreClosedPipes();
    const std::vector<std::string> args = ProgramArguments(argc, argv);
    const TFlashOptions o = ParseFlashOptions({args.begin() + 1, args.end()});
    switch (o.Action) {
        case faHelp: return Listed(FlashUsage());
        case faVersion: return Listed(std::string("kalvera-flash ") + KV_VERSION + "\n");
        case faUsageError: return UsageError(o.Error);
        case faListModels: return Listed(ModelList());
        case faHistory: return PrintHistory(o, stdout, stderr);
        default: break;
    }

    // Before the settings, which may wait for another program's save: a stop meanwhile is
    // kept for the runs, which then end before they begin.
    CatchStopSignals();
    TIniFile settings(WindowSettingsPath(args[0]));
    TPortMap map(&settings);
    map.Assign(ScanSerialDevices());
    TellUnkeptPortNumbers(map);
    if (o.Action == faListPorts) return StopRequestedYet() ? ecInterrupted : Listed(PortList(map));
    std::string error;
    const auto model = ResolveModel(o.Model, o.Rate, error);
    if (!model) return UsageError(error);
    return o.Watch ? RunStation(o, *model) : RunPorts(o, *model, map);
}
