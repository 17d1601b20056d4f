// Whole updates in real time through kalvera-devsim on a pseudo-terminal, with the real port
// component and the engine on the Qt pump: how close the wall time comes to the time the line
// and the protocol prescribe, and how much processor time the tool spends meanwhile.
//
// Model time = line time of every byte both ways (11 bits per byte, as the simulator paced it)
// + the simulator's own reply delays + the waits the protocol prescribes: 50 ms before every
// reply the default receive handler reads, the 200 ms line-rate timer, the 300 ms pause after
// the last block packet and the 200 ms wind-up timer.
#include "app/engine/Catalogue.h"
#include "app/engine/FirmwareFile.h"
#include "app/engine/UpdateEngine.h"
#include "app/engine/PortSetup.h"
#include "link/SBCOMport.h"
#include "platform/MessageBoxHook.h"
#include "platform/qt/QtPump.h"
#include "tools/devsim/sim/DevsimProcess.h"

#include <QCoreApplication>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

struct TCase {
    const char* Name;
    std::vector<std::string> SimOptions;
    int Kind;
    int RateItem;            // -1: the kind's fixed rate
    size_t DataSize;
    int HandledReplies;      // replies the default receive handler reads, 50 ms before each
    int FixedWaitsMs;        // line-rate timer, pause after the last packet, wind-up
};

const TCase cCases[] = {
    // wake reply, rate ack, device-type ack, identification, 64 block acks, 3 sign-off replies
    {"default-19200-16KiB", {"--adapter", "Varkon2", "--family", "6"}, 0, 3, 16 * 1024,
     4 + 64 + 3, 200 + 200},
    // wake reply, identification, 32 packet acks
    {"family40-115200-64KiB", {"--adapter", "Varkon+", "--family", "40"}, 19, -1, 64 * 1024,
     2 + 32, 300 + 200},
};

class TView : public kv::TMainView {
public:
    void ControlsChanged() override {}
    bool IsWindowActive() override { return true; }
    void CloseWindow() override {}
    void TerminateApplication() override {}
};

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

bool RunUntil(kv::TQtPump& pump, const std::function<bool()>& done, int maxMs) {
    const TClock::time_point deadline = TClock::now() + std::chrono::milliseconds(maxMs);
    while (!done() && TClock::now() < deadline) pump.ProcessMessagesFor(5);
    return done();
}

struct TFigures {
    bool Ok = false;
    double WallS = 0, ModelS = 0, CpuS = 0;
};

// The line figures of the simulator's report: host line ms, device line ms, delays ms.
bool ParseLine(const std::string& line, double& hostMs, double& deviceMs, double& delayMs) {
    unsigned long long hostBytes = 0, deviceBytes = 0;
    return std::sscanf(line.c_str(),
                       "%lf ms from the host (%llu bytes), %lf ms to the host (%llu bytes), "
                       "device delays %lf ms",
                       &hostMs, &hostBytes, &deviceMs, &deviceBytes, &delayMs) == 5;
}

TFigures RunCase(const TCase& c, const std::string& folder) {
    TFigures figures;
    const std::string file = WriteImage(folder, c.DataSize);
    std::vector<std::string> options = c.SimOptions;
    options.insert(options.end(), {"--expect", file, "--exit-after-update", "--timeout", "120"});
    kv::TDevsimProcess sim;
    std::string error;
    if (!sim.Start(kv::DevsimProgram(), options, error)) {
        std::printf("%s: %s\n", c.Name, error.c_str());
        return figures;
    }
    std::vector<std::string> boxes;
    const kv::TMessageBoxHook previous =
        kv::SetMessageBoxHook([&](const kv::TMessageBoxRequest& box) { boxes.push_back(box.Text); });
    double cpuStart = 0;
    TClock::time_point start;
    {
        kv::TQtPump pump;
        kv::TSBCOMPort port(pump);
        kv::ConfigurePortCOM(port);
        const std::string path = sim.SlavePath();
        port.DevicePathResolver = [path](uint8_t) { return path; };
        port.SetDeviceNumber(40);
        TView view;
        kv::TUpdateEngine engine(pump, port, view);
        engine.SelectTreeNode(kv::FindKindNode(c.Kind));
        if (c.RateItem >= 0) engine.BaudrateComboBoxChange(c.RateItem);
        engine.SetFileNameText(file);

        cpuStart = CpuSeconds();
        start = TClock::now();
        engine.WriteButtonClick();
        const bool decided = RunUntil(
            pump, [&] { return engine.Controls().WriteButton.Caption == "Обновить"; }, 30000);
        if (decided) engine.WriteButtonClick();
        figures.Ok = decided && RunUntil(pump, [&] { return engine.State() == kv::usIdle && !port.IsOpen(); }, 120000);
        figures.WallS = Seconds(TClock::now() - start);
        figures.CpuS = CpuSeconds() - cpuStart;
        engine.Shutdown();
    }
    kv::SetMessageBoxHook(previous);
    const int status = sim.Finish(10000);
    double hostMs = 0, deviceMs = 0, delayMs = 0;
    const bool parsed = ParseLine(sim.ReportValue("line"), hostMs, deviceMs, delayMs);
    figures.ModelS = (hostMs + deviceMs + delayMs + 50.0 * c.HandledReplies + c.FixedWaitsMs) / 1000;
    figures.Ok = figures.Ok && parsed && status == 0 && boxes.size() == 1;
    std::printf("%s: wall %.3f s, model %.3f s (line %.1f + %.1f ms, device delays %.0f ms, "
                "protocol waits %d ms), cpu %.3f s; simulator: %s; boxes: %s\n",
                c.Name, figures.WallS, figures.ModelS, hostMs, deviceMs, delayMs,
                50 * c.HandledReplies + c.FixedWaitsMs, figures.CpuS,
                sim.ReportValue("result").c_str(), boxes.empty() ? "none" : boxes.front().c_str());
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const std::string folder = std::filesystem::temp_directory_path() /
                               ("kv-bench-update-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::vector<std::pair<const TCase*, TFigures>> results;
    for (const TCase& c : cCases) results.emplace_back(&c, RunCase(c, folder));
    std::filesystem::remove_all(folder);
    bool allOk = true;
    for (const auto& [c, figures] : results) {
        allOk = allOk && figures.Ok;
        std::printf("%s: ratio %.3f, cpu %.1f %%%s\n", c->Name, figures.WallS / figures.ModelS,
                    100.0 * figures.CpuS / figures.WallS, figures.Ok ? "" : " (update failed)");
    }
    return allOk ? 0 : 1;
}
