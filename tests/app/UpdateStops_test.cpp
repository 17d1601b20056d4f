// A run stopped at any moment of any road that signs off (the fixed-rate families have no
// sign-off): the last thing the device hears is the
// sign-off or the reset, whatever the stop interrupted (a reply settling, a rate switch, a block
// on the line). Stops come as a front end's Stop and as the window's close request.
#include "tests/app/EngineFixture.h"
#include "tests/support/SimScenarios.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

constexpr uint64_t cStopStepMs = 7;  // below the receive handler's settle wait of 50 ms

struct TRoad {
    const char* Name;
    TSimScenario Scenario;
    int Kind;
    int RateItem;  // -1: the kind's own rate
};

TSimScenario Framed() {
    TSimScenario scenario = Scenario("VarkonB", 6);
    scenario.DevClass = 2;
    scenario.DevModel = 1;
    scenario.ProgVersion[0] = 1;
    return scenario;
}

std::vector<TRoad> Roads() {
    return {
        {"rate switch to 19200", Scenario("Varkon2", 6), 0, 3},
        {"rate switch to 38400", Scenario("Varkon2", 6), 0, 4},
        {"no rate switch", Scenario("Varkon2", 6), 0, 0},
        {"reopening adapter", Scenario("Varkon3", 6), 0, 3},
        {"direct adapter", Scenario("Varkon+", 6), 0, -1},
        {"framed", Framed(), 0, -1},
    };
}

// How a run is stopped: again whenever it then waits for a byte with no time-out, as the
// flasher does after a while and the window's operator by closing again.
using TStopper = void (*)(TEngineRig&);
void StopRun(TEngineRig& rig) { rig.Engine().Stop(); }
void CloseWindow(TEngineRig& rig) { rig.View.CloseWindow(); }

struct TStopped {
    bool Ended = false;
    bool Written = false;
    TBytes LastHeard;  // the device's last whole message
    uint64_t LastHeardAt = 0;
};

// One road's run from Start, stopped stopAtMs later (none: never stopped); the decision is
// taken at once.
TStopped RunStopped(const TRoad& road, bool fast, TStopper stop, std::optional<uint64_t> stopAtMs,
                    uint64_t* lengthMs = nullptr) {
    TEngineRig rig(road.Scenario);
    rig.Engine().SetFastReplies(fast);
    rig.Engine().SetAlwaysDecide(true);
    rig.SelectKind(road.Kind);
    if (road.RateItem >= 0) rig.SelectRateItem(road.RateItem);
    rig.ChooseFile(road.Kind == 0 && road.Scenario.Adapter == "VarkonB"
                       ? MakeFirmwareHeader(3, 1, 2, 3, 2, 1)
                       : MakeFirmwareHeader(0, 1, 7),
                   Pattern(2 * 256 + 40));
    const uint64_t start = rig.Pump.Now();
    if (!rig.Engine().Start()) return {};
    bool stopped = false;
    if (stopAtMs) rig.Pump.Post([&] { stopped = true; stop(rig); }, *stopAtMs);
    TStopped result;
    result.Ended = rig.Pump.RunUntil([&] {
        if (rig.Engine().AwaitsConfirmation() && !stopped) rig.Engine().Confirm();
        if (stopped && rig.Engine().WaitsWithoutTimeOut()) stop(rig);
        return (!rig.Events.Results.empty() && rig.Idle()) || rig.View.Closed;
    }, 60000);
    if (lengthMs) *lengthMs = rig.Pump.Now() - start;
    result.Written = !rig.Events.Results.empty() && rig.Events.Results[0].Outcome == roWritten;
    for (const TSimHostBytes& write : rig.Model->HostLog()) {
        if (!write.Heard) continue;
        result.LastHeard = write.Bytes;
        result.LastHeardAt = write.AtMs;
    }
    return result;
}

TEST(UpdateStops, EveryStopOfEveryRoadEndsInTheSignOffOrTheReset) {
    const struct {
        const char* Name;
        TStopper Stop;
    } stoppers[] = {{"Stop", StopRun}, {"close", CloseWindow}};
    size_t stops = 0;
    for (const TRoad& road : Roads()) {
        for (const bool fast : {false, true}) {
            uint64_t lengthMs = 0;
            ASSERT_TRUE(RunStopped(road, fast, StopRun, std::nullopt, &lengthMs).Written) << road.Name;
            for (const auto& stopper : stoppers) {
                for (uint64_t at = 0; at < lengthMs; at += cStopStepMs, ++stops) {
                    SCOPED_TRACE(std::string(road.Name) + (fast ? " fast, " : ", ") + stopper.Name +
                                 " at " + std::to_string(at) + " ms");
                    const TStopped run = RunStopped(road, fast, stopper.Stop, at);
                    ASSERT_TRUE(run.Ended);
                    if (run.Written) continue;  // the stop came after the run's last word
                    EXPECT_EQ(run.LastHeard, TBytes{0x57});
                    EXPECT_GE(run.LastHeardAt, at);
                }
            }
        }
    }
    std::cout << "stops tried: " << stops << "\n";
}

}  // namespace
}  // namespace kv::test
