// kalvera-devsim: plays an adapter and a device on a pseudo-terminal in real time, for
// end-to-end tests, benchmarks and demonstrations. The first line of output is the terminal's
// path; at the end it reports what the device received.
#include "tools/devsim/sim/DeviceModel.h"
#include "tools/devsim/sim/posix/PtyLink.h"
#include "tools/devsim/sim/SimScenario.h"

#include <signal.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

volatile std::sig_atomic_t GStopRequested = 0;

void RequestStop(int) { GStopRequested = 1; }

// Without SA_RESTART, so that a signal cuts the link's wait short.
void CatchStopSignals() {
    struct sigaction action{};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool ReadFileData(const std::string& path, std::vector<uint8_t>& data) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    if (bytes.size() < 16) return false;
    data.assign(bytes.begin() + 16, bytes.end());
    return true;
}

// Block packets and the framed write carry the whole image; 256-byte frames leave out a tail
// shorter than a block.
bool SendsWholeImage(const kv::TSimScenario& scenario) {
    return kv::IsBlockPacketFamily(scenario.Family) ||
           (scenario.Adapter == "VarkonB" && scenario.Family == 6);
}

// What the adapter's timer cost, apart from the line's own time.
void ReportUsb(const kv::TUsbAdapter& usb) {
    if (!usb.Chip().Present()) return;
    const kv::TUsbStats& s = usb.Stats();
    std::printf("usb: timer %u ms, %llu packets, %llu by the timer, %llu on the event character, "
                "held by the timer %.1f ms\n",
                usb.Chip().LatencyMs, static_cast<unsigned long long>(s.Packets),
                static_cast<unsigned long long>(s.ByTimer),
                static_cast<unsigned long long>(s.ByEventChar), s.HeldNs / 1e6);
}

int Report(const kv::TDeviceModel& model, const kv::TPtyLink& link, const kv::TSimArgs& args,
           const std::vector<uint8_t>& expected, bool timedOut) {
    const kv::TLineStats& stats = link.Stats();
    std::printf("blocks: %zu\n", model.Image().Blocks());
    std::printf("image: %zu bytes\n", model.Image().Size());
    std::printf("sessions: %zu\n", model.Sessions());
    std::printf("sign-offs: %zu\n", model.SignOffs());
    std::printf("line: %.1f ms from the host (%llu bytes), %.1f ms to the host (%llu bytes), "
                "device delays %llu ms\n",
                stats.HostLineNs / 1e6, static_cast<unsigned long long>(stats.BytesFromHost),
                stats.DeviceLineNs / 1e6, static_cast<unsigned long long>(stats.BytesToHost),
                static_cast<unsigned long long>(stats.DeviceDelayMs));
    ReportUsb(link.Usb());
    int status = 0;
    if (timedOut) {
        std::printf("result: timed out\n");
        status = 1;
    } else if (!args.ExpectFile.empty()) {
        const std::string difference = kv::CompareImage(model.Image(), expected);
        std::printf("result: %s\n",
                    difference.empty() ? "image equals the file's data"
                                       : ("image differs: " + difference).c_str());
        status = difference.empty() ? 0 : 1;
    }
    std::fflush(stdout);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const kv::TSimArgs args = kv::ParseSimArgs({argv + 1, argv + argc});
    if (args.Help) {
        std::fputs(kv::SimUsage(), stdout);
        return 0;
    }
    if (!args.Error.empty()) {
        std::fprintf(stderr, "kalvera-devsim: %s\n\n%s", args.Error.c_str(), kv::SimUsage());
        return 2;
    }
    std::vector<uint8_t> expected;
    if (!args.ExpectFile.empty()) {
        if (!ReadFileData(args.ExpectFile, expected)) {
            std::fprintf(stderr, "kalvera-devsim: cannot read %s\n", args.ExpectFile.c_str());
            return 2;
        }
        expected = kv::ExpectedImage(expected, SendsWholeImage(args.Scenario));
    }

    kv::TDeviceModel model(args.Scenario);
    kv::TPtyLink link(model, args.Usb);
    std::string error;
    if (!link.Open(error)) {
        std::fprintf(stderr, "kalvera-devsim: %s\n", error.c_str());
        return 1;
    }
    CatchStopSignals();
    std::printf("%s\n", link.SlavePath().c_str());
    std::fflush(stdout);

    using TClock = std::chrono::steady_clock;
    const TClock::time_point deadline = TClock::now() + std::chrono::seconds(args.TimeoutSeconds);
    bool timedOut = false;
    size_t announced = 0;
    TClock::time_point endedAt;
    link.Run([&](bool idle, bool hostOpen) {
        if (model.Sessions() > announced) {
            announced = model.Sessions();
            endedAt = TClock::now();
            std::printf("update %zu ended: %zu blocks, %zu bytes\n", announced,
                        model.Image().Blocks(), model.Image().Size());
            std::fflush(stdout);
        }
        if (GStopRequested) return true;
        if (args.Demo) return false;
        if (args.TimeoutSeconds > 0 && TClock::now() >= deadline) return timedOut = true;
        // The tool reads the last reply before it closes the port; the terminal must live on
        // until then, or that reply goes down with it.
        const bool hostDone = !hostOpen || TClock::now() - endedAt > std::chrono::seconds(2);
        return idle && args.ExitAfterUpdate && model.Sessions() > 0 && hostDone;
    });
    if (model.Vanished()) std::printf("adapter vanished\n");
    return Report(model, link, args, expected, timedOut);
}
