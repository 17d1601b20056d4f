// Whole updates in real time through kalvera-devsim on a pseudo-terminal, with the real port
// component and the engine on the Qt pump, on every road (the default family behind the adapter
// that switches the rate, the same behind the adapter that is reopened at the rate, family 40's
// block packets, the direct families 17, 48 and 53, the framed write of kind 6), each in the
// default and in the fast reply mode, and each with no USB adapter and with a simulated one
// whose latency timer is 1 ms (what the driver's low-latency flag gives) or 16 ms (the usual
// default): how close the wall time comes to the time the protocol prescribes and to the line's
// physical limit, and what the program spends meanwhile.
//
// Per block: from the first block's acknowledgement to the last one's, divided by the blocks in
// between. Payload efficiency = the line time of the block's image bytes / that cycle (the
// protocol's overhead caps it below 1); line efficiency = the line time of the block's frame and
// its reply / the cycle; cycle efficiency = the road's best legal cycle / the cycle, where the
// best legal cycle is that line time plus, on the adapter roads, the two characters the fast
// mode keeps between a reply and the next frame. Ticks lost: how many of the adapter's timer
// periods a block's cycle grew against the same case without an adapter.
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
// themselves need, which the fast mode keeps too (the adapter's 200 ms before a new rate is used,
// the 300 ms in which the device stores the last block packet, family 53's 500 ms after its end
// mark, the wind-up after the end mark 0xFF of families 17 and 48). Run efficiency = floor / wall.
// Calls per block, while the blocks are written (from "Обновить" until the last block is taken):
// read- and write-type system calls (the kernel's per-thread syscr + syscw) and context switches,
// for the UI thread and for the other threads of the process (the port's event thread). The
// kernel keeps no per-thread count of the other calls (ioctl, poll, ...), so these figures are a
// lower bound.
//
// The last lines are machine-readable: "<case>: ratio R, cpu P %", "<case>: efficiency E",
// "<case>: calls per block ui U, port P" and "<case>: block ms C, payload P, line L, cycle Y,
// ticks lost T, run x X of usb0". A case is named "<road>-<mode>-usb<latency>".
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
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

// One road: how it is reached and what one block puts on the line.
struct TRoad {
    std::string Name;
    std::vector<std::string> SimOptions;
    int Kind;
    int RateItem;        // -1: the kind's fixed rate
    uint32_t Bits;       // the rate the blocks go at
    kv::TFirmwareHeader Header;
    size_t DataSize;     // whole blocks
    int TimerWaitsMs;    // line-rate timer and wind-up timer
    int DeviceWaitsMs;   // what the devices need (see above)
    uint32_t FrameBytes, ReplyBytes, PayloadBytes;  // per block
    bool AdapterGap;     // an adapter road: two characters between a reply and the next frame
};

struct TCase {
    std::string Name;
    const TRoad* Road;
    bool Fast;
    uint32_t UsbLatencyMs;  // 0: no adapter
};

const std::vector<TRoad>& Roads() {
    const kv::TFirmwareHeader plain = kv::MakeFirmwareHeader(0, 9, 99);
    static const std::vector<TRoad> roads = {
        {"default-19200", {"--adapter", "Varkon2", "--family", "6"}, 0, 3, 19200, plain, 4096,
         200 + 200, 200, 258, 1, 256, true},
        {"varkon3-19200", {"--adapter", "Varkon3", "--family", "10"}, 2, 3, 19200, plain, 4096,
         200 + 200, 200, 258, 1, 256, true},
        {"family40-115200", {"--adapter", "Varkon+", "--family", "40"}, 19, -1, 115200, plain,
         32 * 1024, 200, 300, 2057, 1, 2048, true},
        {"family17-19200", {"--adapter", "none", "--family", "17"}, 9, -1, 19200, plain, 4096, 200,
         200, 260, 1, 256, false},
        {"family48-19200", {"--adapter", "none", "--family", "48"}, 11, -1, 19200, plain, 4096, 200,
         200, 260, 1, 256, false},
        {"family53-115200", {"--adapter", "none", "--family", "53"}, 13, -1, 115200, plain,
         16 * 1024, 200, 500, 260, 1, 256, false},
        {"framed6-2400", {"--adapter", "VarkonB", "--family", "6"}, 0, -1, 2400,
         kv::MakeFirmwareHeader(3, 1, 2, 3, 2, 1), 2048, 200, 0, 269, 7, 256, false},
    };
    return roads;
}

std::vector<TCase> Cases() {
    std::vector<TCase> cases;
    for (const TRoad& road : Roads())
        for (const bool fast : {false, true})
            for (const uint32_t latency : {0u, 1u, 16u})
                cases.push_back({road.Name + (fast ? "-fast" : "-default") + "-usb" +
                                     std::to_string(latency),
                                 &road, fast, latency});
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

std::string WriteImage(const std::string& folder, const kv::TFirmwareHeader& header, size_t size) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 13 + (i >> 9));
    const std::vector<uint8_t> file = kv::BuildImageFile(header, data);
    const std::string path = folder + "/bench-" + std::to_string(header.Format()) + "-" +
                             std::to_string(size) + ".dat";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return path;
}

struct TFigures {
    bool Ok = false;
    double WallS = 0, ModelS = 0, FloorS = 0, CpuS = 0;
    double UiCalls = 0, PortCalls = 0, UiSwitches = 0, PortSwitches = 0;  // per block
    double BlockMs = 0;  // the cycle of one block
    double HeldMs = 0;   // what the adapter's timer held back, the whole run
};

// The line figures of the simulator's report: host line ms, device line ms, delays ms.
bool ParseLine(const std::string& line, double& hostMs, double& deviceMs, double& delayMs) {
    unsigned long long hostBytes = 0, deviceBytes = 0;
    return std::sscanf(line.c_str(),
                       "%lf ms from the host (%llu bytes), %lf ms to the host (%llu bytes), "
                       "device delays %lf ms",
                       &hostMs, &hostBytes, &deviceMs, &deviceBytes, &delayMs) == 5;
}

double HeldByTimerMs(const std::string& usb) {
    const size_t at = usb.find("held by the timer ");
    return at == std::string::npos ? 0 : std::atof(usb.c_str() + at + 18);
}

void PerBlock(TFigures& figures, const TThreadCalls& from, const TThreadCalls& to, int blocks) {
    const double n = blocks > 0 ? blocks : 1;
    figures.UiCalls = (to.Ui - from.Ui) / n;
    figures.PortCalls = (to.Others - from.Others) / n;
    figures.UiSwitches = (to.UiSwitches - from.UiSwitches) / n;
    figures.PortSwitches = (to.OtherSwitches - from.OtherSwitches) / n;
}

// The engine's boxes and block acknowledgements; OnWritten runs as the last block is taken.
struct TRunEvents : kv::TEngineEvents {
    explicit TRunEvents(std::function<void()> onWritten) : OnWritten(std::move(onWritten)) {}
    void MessageBox(const kv::TEngineBox& box) override { Texts.push_back(box.Text); }
    void Progress(const kv::TRunProgress& progress) override {
        if (progress.BlocksDone == 0 || progress.BlocksDone == LastBlock) return;
        if (progress.BlocksDone == progress.BlockCount) OnWritten();
        if (progress.BlocksDone == 1) FirstAt = TClock::now();
        LastBlock = progress.BlocksDone;
        LastAt = TClock::now();
    }
    double BlockMs() const {
        if (LastBlock < 2) return 0;
        return 1000 * Seconds(LastAt - FirstAt) / (LastBlock - 1);
    }
    std::function<void()> OnWritten;
    std::vector<std::string> Texts;
    uint32_t LastBlock = 0;
    TClock::time_point FirstAt, LastAt;
};

TFigures RunCase(const TCase& c, const std::string& folder) {
    const TRoad& road = *c.Road;
    TFigures figures;
    const std::string file = WriteImage(folder, road.Header, road.DataSize);
    std::vector<std::string> options = road.SimOptions;
    options.insert(options.end(), {"--expect", file, "--exit-after-update", "--timeout", "120"});
    if (c.UsbLatencyMs > 0) options.insert(options.end(), {"--usb-latency", std::to_string(c.UsbLatencyMs)});
    kv::TDevsimProcess sim;
    std::string error;
    if (!sim.Start(kv::DevsimProgram(), options, error)) {
        std::printf("%s: %s\n", c.Name.c_str(), error.c_str());
        return figures;
    }
    TThreadCalls writing, written;
    TRunEvents events([&written] { written = ThreadCalls(); });
    const std::vector<std::string>& boxes = events.Texts;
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
        const kv::TEngineSubscription subscription = engine.Subscribe(events);
        engine.SetFastReplies(c.Fast);
        engine.SetAlwaysDecide(true);
        engine.SelectKind(road.Kind);
        if (road.RateItem >= 0) engine.SelectRate(road.RateItem);
        engine.SetFileNameText(file);

        const double cpuStart = CpuSeconds();
        const TClock::time_point start = TClock::now();
        engine.WriteButtonClick();
        // The button's caption changes with the controls, so the wait wakes on it.
        const bool decided = WaitFor(view, [&] {
            return engine.Controls().WriteButton.Enabled &&
                   engine.Controls().WriteButton.Caption == "Обновить";
        }, 30000);
        writing = ThreadCalls();
        if (decided) engine.Confirm();
        const int blocks = engine.BlockCount();
        figures.Ok = decided && WaitFor(view, [&] {
            return engine.State() == kv::usIdle && !engine.WindUpPending() && !port.IsOpen();
        }, 120000);
        figures.WallS = Seconds(TClock::now() - start);
        figures.CpuS = CpuSeconds() - cpuStart;
        PerBlock(figures, writing, written, blocks);
        settleWaits = counting.SettleWaits;
        waitedMs = counting.WaitedMs;
        figures.Ok = figures.Ok && static_cast<int>(events.LastBlock) == blocks;
        engine.Shutdown();
    }
    figures.BlockMs = events.BlockMs();
    const int status = sim.Finish(10000);
    double hostMs = 0, deviceMs = 0, delayMs = 0;
    const bool parsed = ParseLine(sim.ReportValue("line"), hostMs, deviceMs, delayMs);
    figures.HeldMs = HeldByTimerMs(sim.ReportValue("usb"));
    const double lineMs = hostMs + deviceMs + delayMs;
    figures.ModelS = (lineMs + waitedMs + road.TimerWaitsMs) / 1000;
    figures.FloorS = (lineMs + road.DeviceWaitsMs) / 1000;
    // The direct families end without a box; every other road with its success box.
    const size_t expectedBoxes = road.Kind == 9 || road.Kind == 11 ? 0 : 1;
    figures.Ok = figures.Ok && parsed && status == 0 && boxes.size() == expectedBoxes;
    std::printf("%s: wall %.3f s, model %.3f s (line %.1f + %.1f ms, device delays %.0f ms, "
                "engine waits %llu ms of which %d settle waits, timers %d ms), floor %.3f s, "
                "cpu %.3f s, block %.2f ms, held by the adapter's timer %.1f ms; per block: ui "
                "%.1f rw calls %.1f switches, port %.1f rw calls %.1f switches; simulator: %s; "
                "boxes: %s\n",
                c.Name.c_str(), figures.WallS, figures.ModelS, hostMs, deviceMs, delayMs,
                static_cast<unsigned long long>(waitedMs), settleWaits, road.TimerWaitsMs,
                figures.FloorS, figures.CpuS, figures.BlockMs, figures.HeldMs, figures.UiCalls,
                figures.UiSwitches, figures.PortCalls, figures.PortSwitches,
                sim.ReportValue("result").c_str(), boxes.empty() ? "none" : boxes.front().c_str());
    std::fflush(stdout);
    return figures;
}

// The line time of bytes at bits per second, in ms (11 bits a byte, as the simulator paces).
double LineMs(uint32_t bytes, uint32_t bits) { return bytes * 11 * 1000.0 / bits; }

// The row of a case: per-block efficiencies and the run against the same case without an adapter.
void PrintRow(const TCase& c, const TFigures& f, const TFigures& usb0) {
    const TRoad& road = *c.Road;
    const double line = LineMs(road.FrameBytes + road.ReplyBytes, road.Bits);
    const double best = line + (road.AdapterGap ? LineMs(2, road.Bits) : 0);
    const double block = f.BlockMs > 0 ? f.BlockMs : 1;
    const double ticks =
        c.UsbLatencyMs > 0 ? (f.BlockMs - usb0.BlockMs) / c.UsbLatencyMs : 0;
    std::printf("%s: block ms %.2f, payload %.3f, line %.3f, cycle %.3f, ticks lost %.2f, run %.3f "
                "s, x %.3f of usb0%s\n",
                c.Name.c_str(), f.BlockMs, LineMs(road.PayloadBytes, road.Bits) / block,
                line / block, best / block, ticks, f.WallS, f.WallS / usb0.WallS,
                f.Ok ? "" : " (update failed)");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const std::string folder = std::filesystem::temp_directory_path() /
                               ("kv-bench-update-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // A road's name as an argument runs that road only.
    const std::string only = argc > 1 ? argv[1] : "";
    std::vector<TCase> cases;
    for (const TCase& c : Cases())
        if (only.empty() || c.Road->Name == only) cases.push_back(c);
    std::vector<TFigures> results;
    for (const TCase& c : cases) results.push_back(RunCase(c, folder));
    std::filesystem::remove_all(folder);
    bool allOk = true;
    size_t usb0 = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const TFigures& f = results[i];
        const char* name = cases[i].Name.c_str();
        const char* failed = f.Ok ? "" : " (update failed)";
        allOk = allOk && f.Ok;
        if (cases[i].UsbLatencyMs == 0) usb0 = i;
        std::printf("%s: ratio %.3f, cpu %.2f %%%s\n", name, f.WallS / f.ModelS,
                    100.0 * f.CpuS / f.WallS, failed);
        std::printf("%s: efficiency %.3f\n", name, f.FloorS / f.WallS);
        std::printf("%s: calls per block ui %.1f, port %.1f\n", name, f.UiCalls, f.PortCalls);
        PrintRow(cases[i], f, results[usb0]);
    }
    return allOk ? 0 : 1;
}
