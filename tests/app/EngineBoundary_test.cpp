// The engine as a front end without widgets sees it: every box's typed reason and the outcome it
// makes, Stop at any point of any family, a decision nothing overtakes, the wait without a
// time-out, the typed choices, and a port that opens but cannot be configured.
#include "link/SBCOMportTexts.h"
#include "tests/app/EngineFixture.h"
#include "tests/support/SimScenarios.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

bool RunToDecision(TEngineRig& rig) {
    return rig.Pump.RunUntil([&] { return rig.Engine().AwaitsConfirmation() || rig.Idle(); }, 60000);
}

// Blocks the simulated device heard: every write longer than a command or an answer.
size_t BlocksHeard(const TEngineRig& rig) {
    size_t blocks = 0;
    for (const TBytes& write : rig.Heard()) blocks += write.size() > 9 ? 1 : 0;
    return blocks;
}

// Each road's box names why, and the run's outcome follows from that reason, not the text.
TEST(EngineBoundary, EveryBoxCarriesItsReasonAndTheOutcomeFollows) {
    struct TCase {
        const char* Name;
        TSimScenario Scenario;
        bool DeviceMissing;
        TBoxReason Reason;
        TRunOutcome Outcome;
    };
    const TCase cases[] = {
        {.Name = "written", .Scenario = Scenario("Varkon+", 6), .DeviceMissing = false,
         .Reason = brUpdated, .Outcome = roWritten},
        {.Name = "no adapter", .Scenario = Scenario("", 6), .DeviceMissing = false,
         .Reason = brNoAdapter, .Outcome = roNoAnswer},
        {.Name = "noise answers the wake byte", .Scenario = Scenario("Qz#%&!x", 6),
         .DeviceMissing = false, .Reason = brUnknownAdapter, .Outcome = roNoAnswer},
        {.Name = "silent device", .Scenario = Scenario("Varkon+", 6, {TSimFault{sfSilentFrom, 1}}),
         .DeviceMissing = false, .Reason = brDeviceSilent, .Outcome = roNoAnswer},
        {.Name = "silent while writing", .Scenario = Scenario("Varkon+", 6, {TSimFault{sfSilentFrom, 3}}),
         .DeviceMissing = false, .Reason = brDeviceSilent, .Outcome = roWriteFailed},
        {.Name = "other model", .Scenario = [] {
             TSimScenario s = Scenario("Varkon+", 6);
             s.FamilyByte = 7;
             return s;
         }(), .DeviceMissing = false, .Reason = brWrongModel, .Outcome = roWrongDevice},
        {.Name = "block refused", .Scenario = Scenario("Varkon+", 6, {TSimFault{sfRefuseBlock, 0, 1, 0x16}}),
         .DeviceMissing = false, .Reason = brWriteError, .Outcome = roWriteFailed},
        {.Name = "port missing", .Scenario = Scenario("Varkon+", 6), .DeviceMissing = true,
         .Reason = brPortFailed, .Outcome = roPortFailed},
        {.Name = "adapter vanishes", .Scenario = Scenario("Varkon+", 6, {TSimFault{sfVanish, 3}}),
         .DeviceMissing = false, .Reason = brPortFailed, .Outcome = roPortFailed},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TEngineRig rig(c.Scenario, c.DeviceMissing);
        rig.SelectKind(0);
        rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(4 * 256));
        ASSERT_TRUE(rig.Engine().Start());
        ASSERT_TRUE(RunToDecision(rig));
        rig.Engine().Confirm();
        // A device silent under a block leaves the run waiting for its next byte: Stop ends it.
        ASSERT_TRUE(rig.Pump.RunUntil([&] {
            if (rig.Engine().WaitsWithoutTimeOut()) rig.Engine().Stop();
            return !rig.Events.Results.empty();
        }, 60000));
        ASSERT_FALSE(rig.Boxes.Boxes.empty());
        EXPECT_EQ(rig.Boxes.Boxes[0].Reason, c.Reason) << rig.Boxes.Boxes[0].Text;
        EXPECT_EQ(rig.Events.Results[0].Box.Reason, c.Reason);
        EXPECT_EQ(rig.Events.Results[0].Outcome, c.Outcome);
    }
}

// Stop ends a run wherever it is, also where the window shows no "Отменить" (before the
// decision): nothing is written, the run ends once, and a second Stop changes nothing.
TEST(EngineBoundary, StopEndsTheRunAtAnyPointOfEveryFamily) {
    struct TCase {
        const char* Name;
        TSimScenario Scenario;
        int Kind;
        TUpdateState StopIn;  // Stop as soon as the run is in this state
        bool AfterFirstBlock;
        TRunOutcome Outcome;
    };
    const TSimFault slowIdentify{.Kind = sfSlow, .Step = 1, .DelayMs = 1000};
    const TCase cases[] = {
        {"default family at the wake", Scenario("Varkon2", 6), 0, usWake, false, roNotWritten},
        {"default family at the rate switch", Scenario("Varkon2", 6), 0, usBaudSwitch, false, roNotWritten},
        {"default family before the identification", Scenario("Varkon+", 6, {slowIdentify}), 0,
         usIdentify, false, roNotWritten},
        {"default family while writing", Scenario("Varkon+", 6), 0, usWriteBlock, true, roInterrupted},
        {"family 40 at the wake", Scenario("Varkon+", 40), 19, usWake, false, roNotWritten},
        {"KD at the announcement", Scenario("", 17), 9, usWake, false, roNotWritten},
        {"CNC at the announcement", Scenario("", 48), 11, usWake, false, roNotWritten},
        {"CSM at the announcement", Scenario("", 53), 13, usWake, false, roNotWritten},
        {"CSM while writing", Scenario("", 53), 13, usWriteBlock, true, roInterrupted},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TEngineRig rig(c.Scenario);
        ASSERT_TRUE(rig.Engine().SelectKind(c.Kind));
        if (c.Kind == 0) rig.SelectRateItem(3);  // 19200: the adapter switches the rate
        rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(8 * 256));
        ASSERT_TRUE(rig.Engine().Start());
        if (c.AfterFirstBlock) {
            ASSERT_TRUE(RunToDecision(rig));
            ASSERT_TRUE(rig.Engine().Confirm());
            ASSERT_TRUE(rig.Pump.RunUntil([&] { return rig.Events.LastProgress.BlocksDone >= 1; }, 20000));
        }
        ASSERT_TRUE(rig.RunUntilState(c.StopIn, 20000));
        const size_t blocks = BlocksHeard(rig);
        rig.Engine().Stop();
        rig.Engine().Stop();
        // A run stopped under a block waits for the device's next byte; a front end stops again.
        ASSERT_TRUE(rig.Pump.RunUntil([&] {
            if (rig.Engine().WaitsWithoutTimeOut()) rig.Engine().Stop();
            return rig.Idle();
        }, 20000));
        // The block on the line may still arrive; none is sent after it.
        EXPECT_LE(BlocksHeard(rig), blocks + (c.AfterFirstBlock ? 1 : 0)) << "no block after Stop";
        ASSERT_EQ(rig.Events.Results.size(), 1u);
        EXPECT_EQ(rig.Events.Results[0].Outcome, c.Outcome);
        EXPECT_TRUE(rig.Boxes.Boxes.empty());
        rig.Engine().Stop();  // no run: nothing
        EXPECT_EQ(rig.Events.Results.size(), 1u);
    }
}

// With every decision held, the CNC family waits like the others: nothing is written before
// Confirm, Stop there writes nothing, Confirm writes the image. The window's CNC run writes at once.
TEST(EngineBoundary, AHeldDecisionIsNotOvertakenByTheWrite) {
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirmed" : "stopped");
        TEngineRig rig(Scenario("", 48));
        rig.Engine().SetAlwaysDecide(true);
        ASSERT_TRUE(rig.Engine().SelectKind(11));
        rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(3 * 256));
        ASSERT_TRUE(rig.Engine().Start());
        ASSERT_TRUE(RunToDecision(rig));
        ASSERT_TRUE(rig.Engine().AwaitsConfirmation());
        EXPECT_TRUE(rig.Events.Decision.AwaitsConfirmation);
        rig.Pump.AdvanceBy(10000);
        EXPECT_EQ(BlocksHeard(rig), 0u);
        EXPECT_TRUE(rig.Engine().AwaitsConfirmation()) << "the decision waits as long as it takes";
        if (confirm) ASSERT_TRUE(rig.Engine().Confirm());
        else rig.Engine().Stop();
        ASSERT_TRUE(rig.RunToIdle());
        ASSERT_EQ(rig.Events.Results.size(), 1u);
        EXPECT_EQ(rig.Events.Results[0].Outcome, confirm ? roWritten : roNotWritten);
        EXPECT_EQ(BlocksHeard(rig), confirm ? 3u : 0u);
    }
    TEngineRig window(Scenario("", 48));
    ASSERT_TRUE(window.Engine().SelectKind(11));
    window.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(3 * 256));
    ASSERT_TRUE(window.Engine().Start());
    ASSERT_TRUE(window.RunToIdle());
    EXPECT_FALSE(window.Events.Decision.AwaitsConfirmation);
    EXPECT_EQ(BlocksHeard(window), 3u);
}

// After a refused block the device's next byte is awaited with no time-out: the engine says so,
// and Stop then ends the run through the reset command.
TEST(EngineBoundary, AWaitWithoutTimeOutIsReportedAndStopEndsIt) {
    TEngineRig rig(Scenario("Varkon+", 6, {TSimFault{sfRefuseBlock, 0, 1, 0x15}}));
    rig.SelectKind(0);
    rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(4 * 256));
    ASSERT_TRUE(rig.Engine().Start());
    ASSERT_TRUE(RunToDecision(rig));
    EXPECT_FALSE(rig.Engine().WaitsWithoutTimeOut()) << "the decision is the operator's wait";
    rig.Engine().Confirm();
    ASSERT_TRUE(rig.Pump.RunUntil([&] { return !rig.Boxes.Boxes.empty(); }, 20000));
    rig.Pump.AdvanceBy(10000);
    EXPECT_TRUE(rig.Engine().WaitsWithoutTimeOut());
    EXPECT_TRUE(rig.Events.Results.empty());
    rig.Engine().Stop();
    EXPECT_FALSE(rig.Engine().WaitsWithoutTimeOut());
    ASSERT_TRUE(rig.RunToIdle());
    ASSERT_EQ(rig.Events.Results.size(), 1u);
    EXPECT_EQ(rig.Events.Results[0].Outcome, roWriteFailed);
    EXPECT_EQ(rig.Commands().back(), 0x57);
}

TEST(EngineBoundary, TypedChoicesTakeEveryKindTheEngineCanUpdate) {
    TEngineRig rig(Scenario("", 17));
    EXPECT_TRUE(rig.Engine().SelectKind(9)) << "a kind without a catalogue node";
    EXPECT_EQ(rig.Engine().Family(), 17);
    EXPECT_EQ(rig.Engine().BaudIndex(), cbr19200);
    EXPECT_FALSE(rig.Engine().SelectRate(0)) << "the kind holds its rate";
    EXPECT_FALSE(rig.Engine().SelectKind(99));
    EXPECT_FALSE(rig.Engine().SelectKind(-1));
    EXPECT_EQ(rig.Engine().Family(), 17);
    ASSERT_TRUE(rig.Engine().SelectKind(0));
    EXPECT_TRUE(rig.Engine().SelectRate(2));
    EXPECT_EQ(rig.Engine().BaudIndex(), cbr9600);
    EXPECT_FALSE(rig.Engine().SelectRate(7));
    EXPECT_FALSE(rig.Engine().SelectFile(rig.Dir.File("missing.dat")));
    ASSERT_EQ(rig.Boxes.Boxes.size(), 1u);
    EXPECT_EQ(rig.Boxes.Boxes[0].Reason, brFileRefused);
    EXPECT_FALSE(rig.Engine().Start());
    EXPECT_TRUE(rig.Engine().SelectFile(
        rig.Dir.Write("ok.dat", BuildImageFile(MakeFirmwareHeader(0, 1, 7), Pattern(256)))));
}

// A port that opens but cannot take its configuration would run at the wrong rate: the run ends
// at once with the port's text, and nothing goes out.
TEST(EngineBoundary, APortThatCannotBeConfiguredEndsTheRunWithItsText) {
    TEngineRig rig;
    rig.Script().OpenReport = TPortError{deConfig, 0, port_texts::ConfigFailed};
    rig.SelectKind(0);
    rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(256));
    ASSERT_TRUE(rig.Engine().Start());
    ASSERT_TRUE(rig.RunToIdle());
    ASSERT_EQ(rig.Boxes.Boxes.size(), 1u);
    EXPECT_EQ(rig.Boxes.Boxes[0].Text, port_texts::ConfigFailed);
    EXPECT_EQ(rig.Boxes.Boxes[0].Reason, brPortFailed);
    EXPECT_TRUE(rig.Script().Sent().empty());
    EXPECT_FALSE(rig.Port().IsOpen());
    ASSERT_EQ(rig.Events.Results.size(), 1u);
    EXPECT_EQ(rig.Events.Results[0].Outcome, roPortFailed);
}

}  // namespace
}  // namespace kv::test
