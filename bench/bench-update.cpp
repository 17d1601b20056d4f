// Whole updates in real time through kalvera-devsim on a pseudo-terminal, with the real port
// component and the engine on the Qt pump, in the default and in the fast reply mode: how close
// the wall time comes to the time the protocol prescribes and to the line's physical limit, and
// what the program spends meanwhile.
//
// Wall time: from "Записать" until the run has wound up (idle, port closed). The bench waits for
// the decision and for the end in Qt's event loop, woken by the engine's own ControlsChanged; it
// never polls, so the process's CPU time is the program's threads (UI thread and the port's event
// thread) alone.
// Model time: line time of every byte both ways (11 bits per byte, as the simulator paced it) +
// the simulator's reply delays + every wait the engine really took, counted by a pump that
// stands between the engine and the Qt pump (each settle wait before a reply is read, the
// blocking sleeps: output drain, reply polls, the pause after the last packet) + the line-rate
// timer and the wind-up timer.
// Physical floor: line time both ways + the simulator's reply delays + the waits the devices
// themselves need (the adapter's 200 ms before a new rate is used, the 300 ms in which the device
// stores the last block packet). Line efficiency = floor / wall.
// Calls per block, while the blocks are written (from "Обновить" to the success box): read- and
// write-type system calls (the kernel's per-thread syscr + syscw) and context switches, for the
// UI thread and for the other threads of the process (the port's event thread). The kernel keeps
// no per-thread count of the other calls (ioctl, poll, ...), so these figures are a lower bound.
//
// The last lines are machine-readable: "<case>: ratio R, cpu P %", "<case>: efficiency E" and
// "<case>: calls per block ui U, port P". A fast-mode case is named like its default-mode twin
// with "-fast" appended.
#include "app/engine/Catalogue.h"
#include "app/engine/FirmwareFile.h"
#include "app/engine/UpdateEngine.h"
#include "link/PortSetup.h"
#include "link/SBCOMport.h"
#include "platform/qt/QtPump.h"
#include "tools/devsim/sim/posix/DevsimProcess.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

struct TCase {
    std::string Name;
    std::vector<std::string> SimOptions;
    int Kind;
    int RateItem;        // -1: the kind's fixed rate
    size_t DataSize;
    int TimerWaitsMs;    // line-rate timer and wind-up timer
    int DeviceWaitsMs;   // the adapter's rate switch, the device storing the last packet
    bool Fast;
};

std::vector<TCase> Cases() {
    const TCase base[] = {
        {"default-19200-16KiB", {"--adapter", "Varkon2", "--family", "6"}, 0, 3, 16 * 1024,
         200 + 200, 200, false},
        {"family40-115200-64KiB", {"--adapter", "Varkon+", "--family", "40"}, 19, -1, 64 * 1024,
         200, 300, false},
    };
    std::vector<TCase> cases;
    for (const TCase& c : base) {
        cases.push_back(c);
        cases.push_back(c);
        cases.back().Name += "-fast";
        cases.back().Fast = true;
    }
    return cases;
}

// The engine's pump: forwards to the Qt pump and adds up the waits the engine takes.
class TCountingPump : public kv::TMessagePump {
public:
    explicit TCountingPump(kv::TMessagePump& pump) : FPump(pump) {}
    uint32_t TickCount() override { return FPump.TickCount(); }
    void ProcessMessages() override { FPump.ProcessMessages(); }
    void ProcessMessagesFor(uint32_t ms) override {
        ++SettleWaits;
        WaitedMs += ms;
        FPump.ProcessMessagesFor(ms);
    }
    void Sleep(uint32_t ms) override {
        WaitedMs += ms;
        FPump.Sleep(ms);
    }
    std::unique_ptr<kv::TPumpTimer> CreateTimer() override { return FPump.CreateTimer(); }
    void Synchronize(std::function<void()> fn) override { FPump.Synchronize(std::move(fn)); }
    bool CheckSynchronize(uint32_t waitMs) override { return FPump.CheckSynchronize(waitMs); }

    int SettleWaits = 0;
    uint64_t WaitedMs = 0;

private:
    kv::TMessagePump& FPump;
};

// The window: wakes the bench's event loop when the controls change.
class TView : public kv::TMainView {
public:
    std::function<void()> OnChange;
    void ControlsChanged() override {
        if (OnChange) OnChange();
    }
    bool IsWindowActive() override { return true; }
    void CloseWindow() override {}
    void TerminateApplication() override {}
};

// Runs Qt's event loop until done() holds after a change of the controls, at most maxMs.
bool WaitFor(TView& view, const std::function<bool()>& done, int maxMs) {
    if (done()) return true;
    QEventLoop loop;
    view.OnChange = [&] {
        if (done()) loop.quit();
    };
    QTimer::singleShot(maxMs, &loop, &QEventLoop::quit);
    loop.exec();
    view.OnChange = nullptr;
    return done();
}

// Per-thread counters of the kernel: read/write-type system calls and context switches.
struct TThreadCalls {
    uint64_t Ui = 0, Others = 0;       // syscr + syscw
    uint64_t UiSwitches = 0, OtherSwitches = 0;
};

uint64_t SumOfKeys(const std::filesystem::path& file, const std::vector<std::string>& keys) {
    std::ifstream in(file);
    uint64_t sum = 0;
    for (std::string key; in >> key;) {
        uint64_t value = 0;
        for (const auto& wanted : keys)
            if (key == wanted + ":" && in >> value) sum += value;
    }
    return sum;
}

TThreadCalls ThreadCalls() {
    TThreadCalls calls;
    const std::string self = std::to_string(getpid());
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        const uint64_t rw = SumOfKeys(task.path() / "io", {"syscr", "syscw"});
        const uint64_t switches = SumOfKeys(
            task.path() / "status", {"voluntary_ctxt_switches", "nonvoluntary_ctxt_switches"});
        const bool ui = task.path().filename() == self;
        (ui ? calls.Ui : calls.Others) += rw;
        (ui ? calls.UiSwitches : calls.OtherSwitches) += switches;
    }
    return calls;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Seconds(TClock::duration span) { return std::chrono::duration<double>(span).count(); }

std::string WriteImage(const std::string& folder, size_t size) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 13 + (i >> 9));
    const std::vector<uint8_t> file = kv::BuildImageFile(kv::MakeFirmwareHeader(0, 9, 99), data);
    const std::string path = folder + "/bench-" + std::to_string(size) + ".dat";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return path;
}

struct TFigures {
    bool Ok = false;
    double WallS = 0, ModelS = 0, FloorS = 0, CpuS = 0;
    double UiCalls = 0, PortCalls = 0, UiSwitches = 0, PortSwitches = 0;  // per block
};

// The line figures of the simulator's report: host line ms, device line ms, delays ms.
bool ParseLine(const std::string& line, double& hostMs, double& deviceMs, double& delayMs) {
    unsigned long long hostBytes = 0, deviceBytes = 0;
    return std::sscanf(line.c_str(),
                       "%lf ms from the host (%llu bytes), %lf ms to the host (%llu bytes), "
                       "device delays %lf ms",
                       &hostMs, &hostBytes, &deviceMs, &deviceBytes, &delayMs) == 5;
}

void PerBlock(TFigures& figures, const TThreadCalls& from, const TThreadCalls& to, int blocks) {
    const double n = blocks > 0 ? blocks : 1;
    figures.UiCalls = (to.Ui - from.Ui) / n;
    figures.PortCalls = (to.Others - from.Others) / n;
    figures.UiSwitches = (to.UiSwitches - from.UiSwitches) / n;
    figures.PortSwitches = (to.OtherSwitches - from.OtherSwitches) / n;
}

// The engine's boxes; OnBox runs as each one opens.
struct TBoxes : kv::TEngineEvents {
    explicit TBoxes(std::function<void()> onBox) : OnBox(std::move(onBox)) {}
    void MessageBox(const kv::TEngineBox& box) override {
        OnBox();
        Texts.push_back(box.Text);
    }
    std::function<void()> OnBox;
    std::vector<std::string> Texts;
};

TFigures RunCase(const TCase& c, const std::string& folder) {
    TFigures figures;
    const std::string file = WriteImage(folder, c.DataSize);
    std::vector<std::string> options = c.SimOptions;
    options.insert(options.end(), {"--expect", file, "--exit-after-update", "--timeout", "120"});
    kv::TDevsimProcess sim;
    std::string error;
    if (!sim.Start(kv::DevsimProgram(), options, error)) {
        std::printf("%s: %s\n", c.Name.c_str(), error.c_str());
        return figures;
    }
    TThreadCalls writing, written;
    TBoxes boxTexts([&written] { written = ThreadCalls(); });
    const std::vector<std::string>& boxes = boxTexts.Texts;
    int settleWaits = 0;
    uint64_t waitedMs = 0;
    {
        kv::TQtPump pump;
        TCountingPump counting(pump);
        kv::TSBCOMPort port(pump);
        kv::ConfigurePortCOM(port);
        const std::string path = sim.SlavePath();
        port.DevicePathResolver = [path](uint8_t) { return path; };
        port.SetDeviceNumber(40);
        TView view;
        kv::TUpdateEngine engine(counting, port, view);
        const kv::TEngineSubscription subscription = engine.Subscribe(boxTexts);
        engine.SetFastReplies(c.Fast);
        engine.SelectTreeNode(kv::FindKindNode(c.Kind));
        if (c.RateItem >= 0) engine.BaudrateComboBoxChange(c.RateItem);
        engine.SetFileNameText(file);

        const double cpuStart = CpuSeconds();
        const TClock::time_point start = TClock::now();
        engine.WriteButtonClick();
        const bool decided = WaitFor(view, [&] {
            return engine.Controls().WriteButton.Enabled &&
                   engine.Controls().WriteButton.Caption == "Обновить";
        }, 30000);
        writing = ThreadCalls();
        if (decided) engine.WriteButtonClick();
        const int blocks = engine.BlockCount();
        figures.Ok = decided && WaitFor(view, [&] {
            return engine.State() == kv::usIdle && !engine.WindUpPending() && !port.IsOpen();
        }, 120000);
        figures.WallS = Seconds(TClock::now() - start);
        figures.CpuS = CpuSeconds() - cpuStart;
        PerBlock(figures, writing, written, blocks);
        settleWaits = counting.SettleWaits;
        waitedMs = counting.WaitedMs;
        engine.Shutdown();
    }
    const int status = sim.Finish(10000);
    double hostMs = 0, deviceMs = 0, delayMs = 0;
    const bool parsed = ParseLine(sim.ReportValue("line"), hostMs, deviceMs, delayMs);
    const double lineMs = hostMs + deviceMs + delayMs;
    figures.ModelS = (lineMs + waitedMs + c.TimerWaitsMs) / 1000;
    figures.FloorS = (lineMs + c.DeviceWaitsMs) / 1000;
    figures.Ok = figures.Ok && parsed && status == 0 && boxes.size() == 1;
    std::printf("%s: wall %.3f s, model %.3f s (line %.1f + %.1f ms, device delays %.0f ms, "
                "engine waits %llu ms of which %d settle waits, timers %d ms), floor %.3f s, "
                "cpu %.3f s; per block: ui %.1f rw calls %.1f switches, port %.1f rw calls "
                "%.1f switches; simulator: %s; boxes: %s\n",
                c.Name.c_str(), figures.WallS, figures.ModelS, hostMs, deviceMs, delayMs,
                static_cast<unsigned long long>(waitedMs), settleWaits, c.TimerWaitsMs,
                figures.FloorS, figures.CpuS, figures.UiCalls, figures.UiSwitches,
                figures.PortCalls, figures.PortSwitches, sim.ReportValue("result").c_str(),
                boxes.empty() ? "none" : boxes.front().c_str());
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const std::string folder = std::filesystem::temp_directory_path() /
                               ("kv-bench-update-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::vector<TCase> cases = Cases();
    std::vector<TFigures> results;
    for (const TCase& c : cases) results.push_back(RunCase(c, folder));
    std::filesystem::remove_all(folder);
    bool allOk = true;
    for (size_t i = 0; i < cases.size(); ++i) {
        const TFigures& f = results[i];
        const char* name = cases[i].Name.c_str();
        const char* failed = f.Ok ? "" : " (update failed)";
        allOk = allOk && f.Ok;
        std::printf("%s: ratio %.3f, cpu %.2f %%%s\n", name, f.WallS / f.ModelS,
                    100.0 * f.CpuS / f.WallS, failed);
        std::printf("%s: efficiency %.3f\n", name, f.FloorS / f.WallS);
        std::printf("%s: calls per block ui %.1f, port %.1f\n", name, f.UiCalls, f.PortCalls);
    }
    return allOk ? 0 : 1;
}
