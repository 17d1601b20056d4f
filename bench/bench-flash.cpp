// The headless flasher in real time against kalvera-devsim on pseudo-terminals:
// - a 64 KiB image to family 40 at 115200 by kalvera-flash beside the same update by the
//   window's engine (Qt pump, real port component), each run's own time from start to its end;
// - one image to N simulators at once (N = 1, 4, 16): the wall time of N against that of one,
//   and the processor time kalvera-flash spent, as a share of one core.
#include "app/engine/Catalogue.h"
#include "app/engine/FirmwareFile.h"
#include "app/engine/UpdateEngine.h"
#include "link/PortSetup.h"
#include "link/SBCOMport.h"
#include "platform/qt/QtPump.h"
#include "tests/support/ChildProcess.h"
#include "tools/devsim/sim/posix/DevsimProcess.h"

#include <QCoreApplication>
#include <nlohmann/json.hpp>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;
const std::vector<std::string> cFamily40 = {"--adapter", "Varkon+", "--family", "40"};

double Seconds(TClock::duration span) { return std::chrono::duration<double>(span).count(); }

std::string FlashProgram() {
    const char* dir = std::getenv("KV_BINARY_DIR");
    if (dir) return std::string(dir) + "/app/kalvera-flash";
    return (std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "app" /
            "kalvera-flash").string();
}

std::string WriteImage(const std::string& folder, size_t size) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 13 + (i >> 9));
    const std::vector<uint8_t> file = kv::BuildImageFile(kv::MakeFirmwareHeader(0, 9, 99), data);
    const std::string path = folder + "/bench-" + std::to_string(size) + ".dat";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return path;
}

std::unique_ptr<kv::TDevsimProcess> StartSim(const std::string& file) {
    auto sim = std::make_unique<kv::TDevsimProcess>();
    std::vector<std::string> options = cFamily40;
    options.insert(options.end(), {"--expect", file, "--exit-after-update", "--timeout", "120"});
    std::string error;
    if (!sim->Start(kv::DevsimProgram(), options, error)) {
        std::printf("simulator: %s\n", error.c_str());
        return nullptr;
    }
    return sim;
}

bool SimConfirms(kv::TDevsimProcess& sim) {
    return sim.Finish(10000) == 0 && sim.ReportValue("result") == "image equals the file's data";
}

class TView : public kv::TMainView, public kv::TEngineEvents {
public:
    void ControlsChanged() override {}
    bool IsWindowActive() override { return true; }
    void CloseWindow() override {}
    void TerminateApplication() override {}
    void Finished(const kv::TRunResult& result) override {
        Done = true;
        Outcome = result.Outcome;
    }
    bool Done = false;
    kv::TRunOutcome Outcome = kv::roNotWritten;
};

// The window's way: its engine on the Qt pump, "Записать" then "Обновить".
double WindowSeconds(const std::string& file) {
    auto sim = StartSim(file);
    if (!sim) return -1;
    double seconds = -1;
    {
        kv::TQtPump pump;
        kv::TSBCOMPort port(pump);
        kv::ConfigurePortCOM(port);
        const std::string path = sim->SlavePath();
        port.DevicePathResolver = [path](uint8_t) { return path; };
        port.SetDeviceNumber(40);
        TView view;
        kv::TUpdateEngine engine(pump, port, view);
        const kv::TEngineSubscription subscription = engine.Subscribe(view);
        const TClock::time_point start = TClock::now();
        engine.SelectTreeNode(kv::FindKindNode(19));
        engine.SetFileNameText(file);
        engine.Start();
        const TClock::time_point deadline = start + std::chrono::seconds(120);
        while (!view.Done && TClock::now() < deadline) {
            if (engine.AwaitsConfirmation()) engine.Confirm();
            pump.ProcessMessagesFor(5);
        }
        seconds = Seconds(TClock::now() - start);
        engine.Shutdown();
        if (view.Outcome != kv::roWritten) seconds = -1;
    }
    return SimConfirms(*sim) ? seconds : -1;
}

struct TFlashFigures {
    double RunSeconds = -1;  // the slowest port's own time, from the JSON
    double WallSeconds = -1; // the process, start to end
    double CpuSeconds = 0;   // the process's processor time
};

double ChildrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TFlashFigures FlashRun(const std::string& file, size_t ports) {
    TFlashFigures figures;
    std::vector<std::unique_ptr<kv::TDevsimProcess>> sims;
    std::vector<std::string> args = {FlashProgram(), "--model", "19", "--file", file, "--yes", "--json"};
    for (size_t i = 0; i < ports; ++i) {
        sims.push_back(StartSim(file));
        if (!sims.back()) return figures;
        args.insert(args.end(), {"--port", sims.back()->SlavePath()});
    }
    kv::test::TChildProcess flash;
    std::string error;
    const double cpuBefore = ChildrenCpuSeconds();
    const TClock::time_point start = TClock::now();
    if (!flash.Start(args, error)) {
        std::printf("kalvera-flash: %s\n", error.c_str());
        return figures;
    }
    const int status = flash.Wait(180000);
    figures.WallSeconds = Seconds(TClock::now() - start);
    figures.CpuSeconds = ChildrenCpuSeconds() - cpuBefore;  // the simulators are not reaped yet
    bool confirmed = status == 0;
    for (auto& sim : sims) confirmed = SimConfirms(*sim) && confirmed;
    if (!confirmed) {
        std::printf("kalvera-flash failed (%d): %s\n", status, flash.Err().c_str());
        return figures;
    }
    const nlohmann::json report = nlohmann::json::parse(flash.Out());
    const auto seconds = [](const nlohmann::json& port) { return port["seconds"].get<double>(); };
    if (ports == 1) {
        figures.RunSeconds = seconds(report);
    } else {
        for (const auto& port : report["ports"]) figures.RunSeconds = std::max(figures.RunSeconds, seconds(port));
    }
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const std::string folder = std::filesystem::temp_directory_path() /
                               ("kv-bench-flash-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = WriteImage(folder, 64 * 1024);
    bool ok = true;

    const double window = WindowSeconds(file);
    const TFlashFigures one = FlashRun(file, 1);
    ok = ok && window > 0 && one.RunSeconds > 0;
    std::printf("family40-115200-64KiB: window %.3f s, kalvera-flash %.3f s (process %.3f s), "
                "flash/window %.3f\n",
                window, one.RunSeconds, one.WallSeconds, one.RunSeconds / window);

    double wallOfOne = 0;
    for (size_t n : {1, 4, 16}) {
        const TFlashFigures f = FlashRun(file, n);
        ok = ok && f.RunSeconds > 0;
        if (n == 1) wallOfOne = f.WallSeconds;
        std::printf("parallel N=%zu: wall %.3f s, x%.3f of N=1, kalvera-flash cpu %.3f s = %.1f %% of "
                    "one core\n",
                    n, f.WallSeconds, f.WallSeconds / wallOfOne, f.CpuSeconds,
                    100.0 * f.CpuSeconds / f.WallSeconds);
    }
    std::filesystem::remove_all(folder);
    return ok ? 0 : 1;
}
