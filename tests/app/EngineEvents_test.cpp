// What the engine tells its subscribers: a road's events in order, how operator ends and port
// failures end a run, the remote's decision and outcome, and subscriptions that end.
#include "app/engine/FormLife.h"
#include "app/engine/RemoteControl.h"
#include "link/SBCOMportTexts.h"
#include "platform/IniFile.h"
#include "tests/app/EngineFixture.h"
#include "tests/support/SimScenarios.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

using Strings = std::vector<std::string>;

const char* const cUpdated = "Версия устройства успешно обновлена.";
const char* const cOpenFailed = "Порт не открыт !\r\nнедопустимое значение\r\nдескриптора устройства";

bool RunToDecision(TEngineRig& rig) {
    return rig.Pump.RunUntil([&] { return rig.Engine().AwaitsConfirmation() || rig.Idle(); }, 60000);
}

TEST(EngineEvents, ARoadReportsItsStatesDecisionProgressBoxAndOutcomeInOrder) {
    TEngineRig rig(Scenario("Varkon+", 6));
    rig.SelectKind(0);
    // Family 6 writes whole 256-byte frames: the 100 bytes over the last one are not written.
    rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(2 * 256 + 100));
    ASSERT_TRUE(rig.Engine().Start());
    EXPECT_FALSE(rig.Engine().Start()) << "a run is under way";
    ASSERT_TRUE(RunToDecision(rig));
    EXPECT_TRUE(rig.Engine().Decided());
    ASSERT_TRUE(rig.Engine().Confirm());
    EXPECT_FALSE(rig.Engine().Confirm()) << "pressed once";
    ASSERT_TRUE(rig.RunToIdle());
    EXPECT_EQ(rig.Events.Lines,
              (Strings{"state 0>1", "state 1>4", "identified 1.05 1.07 needs asks",
                       "progress 0/2 0/512", "state 4>5", "progress 1/2 256/512",
                       "progress 2/2 512/512", "state 5>6",
                       std::string("box ") + cUpdated, "state 6>7", "state 7>8", "state 8>0",
                       std::string("finished 0 ") + cUpdated}));
    EXPECT_FALSE(rig.Engine().Decided());
    EXPECT_EQ(rig.Engine().LastOutcome(), roWritten);
}

// The operator's own ends: before the first block nothing was written, after it the image is
// incomplete. Neither shows a box. Under a block the run waits for the device's next byte after
// the first request, so the operator asks twice there: the second request sends the reset.
TEST(EngineEvents, OperatorEndsTellWhetherBlocksHadGoneOut) {
    struct TCase {
        const char* Name;
        uint8_t FileMinor;  // the simulated device runs 1.05
        bool AfterFirstBlock;
        bool ByClose;
        TRunOutcome Outcome;
    };
    const TCase cases[] = {
        {"cancel at the decision", 7, false, false, roNotWritten},
        {"cancel when no update is needed", 3, false, false, roNotWritten},
        {"close at the decision", 7, false, true, roNotWritten},
        {"cancel while writing", 7, true, false, roInterrupted},
        {"close while writing", 7, true, true, roInterrupted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TEngineRig rig(Scenario("Varkon+", 6));
        rig.SelectKind(0);
        rig.ChooseFile(MakeFirmwareHeader(0, 1, c.FileMinor), Pattern(4 * 256));
        ASSERT_TRUE(rig.Engine().Start());
        ASSERT_TRUE(RunToDecision(rig));
        EXPECT_EQ(rig.Events.Decision.NeedsUpdate, c.FileMinor > 5);
        if (c.AfterFirstBlock) {
            rig.Engine().Confirm();
            ASSERT_TRUE(rig.Pump.RunUntil([&] { return rig.Events.LastProgress.BlocksDone >= 1; }, 10000));
        }
        auto end = [&] {
            if (c.ByClose) return rig.Engine().RequestClose();
            rig.Engine().Stop();
            return false;
        };
        EXPECT_FALSE(end());
        if (c.AfterFirstBlock) {
            rig.Pump.AdvanceBy(5000);
            EXPECT_TRUE(rig.Events.Results.empty());
            EXPECT_FALSE(end()) << "a second close request waits for the reset's wind-up";
        }
        ASSERT_TRUE(rig.RunToIdle());
        if (c.AfterFirstBlock) {
            EXPECT_EQ(rig.Commands().back(), 0x57);
        }
        EXPECT_EQ(rig.View.Closed, c.ByClose);
        ASSERT_EQ(rig.Events.Results.size(), 1u);
        EXPECT_EQ(rig.Events.Results[0].Outcome, c.Outcome);
        EXPECT_FALSE(rig.Events.Results[0].HasBox);
        EXPECT_TRUE(rig.Boxes.Boxes.empty());
    }
}

// The fixed-rate families let the window close at once, also under a run: the run is reported
// then, since no wind-up will come.
TEST(EngineEvents, AFixedRateRunClosedAtTheDecisionIsReportedAtOnce) {
    TEngineRig rig(Scenario("", 17));
    rig.SetKind(9);
    rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(2 * 256));
    ASSERT_TRUE(rig.Engine().Start());
    ASSERT_TRUE(RunToDecision(rig));
    EXPECT_TRUE(rig.Engine().RequestClose());
    ASSERT_EQ(rig.Events.Results.size(), 1u);
    EXPECT_EQ(rig.Events.Results[0].Outcome, roNotWritten);
    rig.DestroyEngine();
    EXPECT_EQ(rig.Events.Results.size(), 1u);
}

// A port that cannot be opened ends the run at once in the component's words: no wake at any
// rate, no sign-off, the window stays (also for the families that close it after their failures).
TEST(EngineEvents, APortThatDoesNotOpenEndsTheRunAtOnceWithItsText) {
    struct TCase {
        int Kind;
        int RateItem;  // -1: the family's fixed rate
    };
    for (const TCase c : {TCase{0, 3}, TCase{9, -1}}) {
        SCOPED_TRACE(c.Kind);
        TEngineRig rig(Scenario(c.Kind == 0 ? "Varkon2" : "", c.Kind == 0 ? 6 : 17), true);
        if (c.RateItem >= 0) {
            rig.SelectKind(c.Kind);
            rig.SelectRateItem(c.RateItem);
        } else {
            rig.SetKind(c.Kind);
        }
        rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(2 * 256));
        const uint64_t start = rig.Pump.Now();
        ASSERT_TRUE(rig.Engine().Start());
        ASSERT_TRUE(rig.RunToIdle());
        ASSERT_EQ(rig.Boxes.Boxes.size(), 1u);
        EXPECT_EQ(rig.Boxes.Boxes[0].Text, cOpenFailed);
        EXPECT_EQ(rig.Boxes.Boxes[0].AtMs, start);
        EXPECT_TRUE(rig.Heard().empty());
        EXPECT_EQ(rig.Sim().OpenCount(), 0u);
        ASSERT_EQ(rig.Events.Results.size(), 1u);
        EXPECT_EQ(rig.Events.Results[0].Outcome, roPortFailed);
        EXPECT_FALSE(rig.View.Closed);
    }
}

// An adapter pulled out under a block: one box in the port's words as soon as it is reported (not
// after the block's time-out), no sign-off, the port closed, idle.
TEST(EngineEvents, AnAdapterThatVanishesWhileWritingEndsTheRunAtOnce) {
    TEngineRig rig(Scenario("Varkon+", 6, {TSimFault{sfVanish, 3}}));
    rig.SelectKind(0);
    rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(4 * 256));
    ASSERT_TRUE(rig.Engine().Start());
    ASSERT_TRUE(RunToDecision(rig));
    rig.Engine().Confirm();
    ASSERT_TRUE(rig.RunToIdle());
    EXPECT_EQ(rig.Boxes.Texts(), Strings{port_texts::Vanished});
    ASSERT_FALSE(rig.Boxes.Boxes.empty());
    const auto& log = rig.Model->HostLog();
    ASSERT_FALSE(log.empty());
    EXPECT_LT(rig.Boxes.Boxes[0].AtMs, log.back().AtMs + 100);
    EXPECT_EQ(log.back().Bytes.size(), 258u) << "the last write is the block, no sign-off after it";
    EXPECT_FALSE(rig.Port().IsOpen());
    ASSERT_EQ(rig.Events.Results.size(), 1u);
    EXPECT_EQ(rig.Events.Results[0].Outcome, roPortFailed);
    EXPECT_EQ(rig.Events.Results[0].Box.Text, port_texts::Vanished);
    EXPECT_EQ(rig.Events.LastProgress.BlocksDone, 1u);
}

TEST(EngineEvents, RemotePressesUpdateAndReadsTheOutcome) {
    TEngineRig rig(Scenario("Varkon+", 6));
    TIniFile settings(rig.Dir.Path() + "/kalvera-update.ini");
    TFormLife life(rig.Engine(), rig.View, settings, {});
    TRemoteControl remote(rig.Engine(), life);
    auto send = [&](uint32_t command) { return remote.WMCopyData({command, 0, {}}); };
    EXPECT_EQ(send(rcQueryOutcome), RemoteNoOutcome);
    rig.SelectKind(0);
    rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(2 * 256));
    EXPECT_EQ(send(rcConfirm), 1u) << "no decision waits";
    EXPECT_EQ(send(rcStart), 0u);
    ASSERT_TRUE(RunToDecision(rig));
    EXPECT_EQ(send(rcQueryButtons) & 2u, 2u);
    EXPECT_EQ(send(rcConfirm), 0u);
    ASSERT_TRUE(rig.RunToIdle());
    EXPECT_EQ(send(rcQueryOutcome), 0u);
    EXPECT_EQ(rig.Boxes.Texts(), Strings{cUpdated});

    // Stopped after the first block: the wire says "interrupted" in the flasher's number.
    EXPECT_EQ(send(rcStart), 0u);
    ASSERT_TRUE(RunToDecision(rig));
    EXPECT_EQ(send(rcConfirm), 0u);
    ASSERT_TRUE(rig.Pump.RunUntil([&] { return rig.Events.LastProgress.BlocksDone == 1; }, 10000));
    rig.Engine().Stop();
    ASSERT_TRUE(rig.Pump.RunUntil([&] {
        if (rig.Engine().WaitsWithoutTimeOut()) rig.Engine().Stop();
        return rig.Idle();
    }, 20000));
    EXPECT_EQ(send(rcQueryOutcome), 130u);
}

// A subscription that ends, also inside a call, is never called again; a handle may outlive its
// engine.
TEST(EngineEvents, EndedSubscriptionsAreNotCalled) {
    struct TCounter : TEngineEvents {
        int Calls = 0;
        std::function<void()> OnCall;
        void StateChanged(TUpdateState, TUpdateState) override {
            ++Calls;
            if (OnCall) OnCall();
        }
    };
    TEngineRig rig(Scenario("Varkon+", 6));
    TCounter first, second;
    TEngineSubscription firstHandle = rig.Engine().Subscribe(first);
    TEngineSubscription secondHandle = rig.Engine().Subscribe(second);
    first.OnCall = [&] {
        secondHandle.Reset();
        firstHandle.Reset();
    };
    rig.SelectKind(0);
    rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(256));
    ASSERT_TRUE(rig.Engine().Start());
    ASSERT_TRUE(RunToDecision(rig));
    EXPECT_EQ(first.Calls, 1);
    EXPECT_EQ(second.Calls, 0);
    TCounter late;
    TEngineSubscription lateHandle = rig.Engine().Subscribe(late);
    rig.Engine().Stop();
    ASSERT_TRUE(rig.RunToIdle());
    EXPECT_GT(late.Calls, 0);
    rig.DestroyEngine();
    lateHandle.Reset();
}

}  // namespace
}  // namespace kv::test
