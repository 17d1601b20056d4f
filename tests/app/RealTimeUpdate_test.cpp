// Whole updates in real time: the engine on the Qt pump with the real port component, writing
// to kalvera-devsim over a pseudo-terminal; the simulator confirms the image it received. And
// an adapter that vanishes under a block, as the real port reports it.
#include "app/engine/Catalogue.h"
#include "app/engine/FirmwareFile.h"
#include "link/PortSetup.h"
#include "app/engine/UpdateEngine.h"
#include "link/SBCOMport.h"
#include "link/SBCOMportTexts.h"
#include "platform/qt/QtPump.h"
#include "tests/app/EngineFixture.h"
#include "tools/devsim/sim/posix/DevsimProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace kv::test {
namespace {

const char* const cUpdated = "Версия устройства успешно обновлена.";

// The engine on the Qt pump and the real port, set as the main window sets it, on the
// simulator's terminal; the engine's boxes recorded.
struct TRealTimeRig {
    explicit TRealTimeRig(const std::string& path) {
        ConfigurePortCOM(Port);
        Port.DevicePathResolver = [path](uint8_t) { return path; };
        Port.SetDeviceNumber(40);
        View.Engine = &Engine;
    }
    TBoxTexts Boxes;
    TQtPump Pump;
    TSBCOMPort Port{Pump};
    TFakeView View;
    TUpdateEngine Engine{Pump, Port, View};
    const TEngineSubscription Subscription = Engine.Subscribe(Boxes);
};

bool RunUntil(TQtPump& pump, const std::function<bool()>& done, int maxMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (!done() && std::chrono::steady_clock::now() < deadline) pump.ProcessMessagesFor(20);
    return done();
}

struct TRoad {
    const char* Name;
    std::vector<std::string> SimOptions;
    int Kind;
    int RateItem;  // -1: the kind's fixed rate
    TFirmwareHeader Header;
    size_t DataSize;
    bool Fast = false;  // the fast reply mode
};

class RealTimeUpdate : public ::testing::TestWithParam<TRoad> {};

TEST_P(RealTimeUpdate, TheSimulatorReceivesTheFilesData) {
    const TRoad& road = GetParam();
    TTempDir dir;
    const std::string file = dir.Write("image.dat", BuildImageFile(road.Header, Pattern(road.DataSize)));
    std::vector<std::string> options = road.SimOptions;
    options.insert(options.end(), {"--expect", file, "--exit-after-update", "--timeout", "60"});
    TDevsimProcess sim;
    std::string error;
    ASSERT_TRUE(sim.Start(DevsimProgram(), options, error)) << error;

    std::vector<std::string> boxes;
    {
        TRealTimeRig rig(sim.SlavePath());
        TUpdateEngine& engine = rig.Engine;
        TQtPump& pump = rig.Pump;
        TSBCOMPort& port = rig.Port;
        const std::vector<std::string>& shown = rig.Boxes.Texts;
        engine.SetFastReplies(road.Fast);
        engine.SelectTreeNode(FindKindNode(road.Kind));
        if (road.RateItem >= 0) engine.BaudrateComboBoxChange(road.RateItem);
        engine.SetFileNameText(file);

        engine.WriteButtonClick();
        ASSERT_TRUE(RunUntil(pump, [&] { return engine.Controls().WriteButton.Caption == "Обновить"; }, 20000))
            << "no decision; boxes: " << (shown.empty() ? "" : shown[0]);
        engine.WriteButtonClick();
        ASSERT_TRUE(RunUntil(pump, [&] { return engine.State() == usIdle && !port.IsOpen(); }, 60000));
        engine.Shutdown();
        boxes = shown;
    }
    EXPECT_EQ(boxes, std::vector<std::string>{cUpdated});
    EXPECT_EQ(sim.Finish(10000), 0) << sim.Output();
    EXPECT_EQ(sim.ReportValue("result"), "image equals the file's data") << sim.Output();
}

// The simulator's adapter vanishes under the first block and its terminal closes: the port's
// report ends the run in that one box (not the block time-out's), idle, with the port closed.
TEST(RealTimeVanish, AClosedTerminalEndsTheRunInThePortsOwnWords) {
    TTempDir dir;
    const std::string file = dir.Write("image.dat", BuildImageFile(MakeFirmwareHeader(0, 1, 7), Pattern(8 * 256)));
    TDevsimProcess sim;
    std::string error;
    ASSERT_TRUE(sim.Start(DevsimProgram(),
                          {"--adapter", "Varkon+", "--family", "6", "--fault", "vanish:2", "--timeout", "30"},
                          error))
        << error;
    TRealTimeRig rig(sim.SlavePath());
    TUpdateEngine& engine = rig.Engine;
    TQtPump& pump = rig.Pump;
    engine.SelectTreeNode(FindKindNode(0));
    engine.SetFileNameText(file);
    ASSERT_TRUE(engine.Start());
    ASSERT_TRUE(RunUntil(pump, [&] { return engine.AwaitsConfirmation(); }, 20000));
    ASSERT_TRUE(engine.Confirm());
    ASSERT_TRUE(RunUntil(pump, [&] { return engine.State() == usIdle && !engine.WindUpPending(); }, 20000));
    EXPECT_EQ(rig.Boxes.Texts, std::vector<std::string>{port_texts::Vanished});
    EXPECT_FALSE(rig.Port.IsOpen());
    EXPECT_EQ(engine.LastOutcome(), roPortFailed);
    engine.Shutdown();
    sim.Finish(5000);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, RealTimeUpdate,
    ::testing::Values(
        TRoad{"DefaultFamilyAfterARateSwitch", {"--adapter", "Varkon2", "--family", "6"}, 0, 3,
              MakeFirmwareHeader(0, 1, 7), 6 * 256 + 100},
        TRoad{"Family40BlockPackets", {"--adapter", "Varkon+", "--family", "40"}, 19, -1,
              MakeFirmwareHeader(0, 1, 7), 5000},
        TRoad{"DefaultFamilyAfterARateSwitchFast", {"--adapter", "Varkon2", "--family", "6"}, 0,
              3, MakeFirmwareHeader(0, 1, 7), 6 * 256 + 100, true},
        TRoad{"Family40BlockPacketsFast", {"--adapter", "Varkon+", "--family", "40"}, 19, -1,
              MakeFirmwareHeader(0, 1, 7), 5000, true}),
    [](const ::testing::TestParamInfo<TRoad>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace kv::test
