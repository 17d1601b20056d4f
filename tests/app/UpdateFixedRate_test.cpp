// The fixed-rate families: how their runs end (time-out, Cancel, refusals) and that the window
// then closes; the kind-6 framed write interrupted by the operator.
#include "tests/app/EngineFixture.h"
#include "tests/support/SimScenarios.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

const char* const cNoReply = "Устройство не отвечает на запросы.";
const char* const cUpdated = "Версия устройства успешно обновлена.";

// Silence at each waiting point: the one box after the state's time-out, then the window closes.
TEST(UpdateFixedRate, SilenceEndsTheRunAndClosesTheWindow) {
    struct TCase {
        const char* Name;
        TSimScenario Scenario;
        int Kind;
        uint64_t BoxAtMs;
        TBytes Commands;
    };
    const TSimFault silent0{sfSilentFrom, 0};
    const TSimFault silent1{sfSilentFrom, 1};
    const TCase cases[] = {
        {"family 40, no adapter", Scenario("Varkon+", 40, {silent0}), 19, 2000, {0x55}},
        {"KD, no announcement", Scenario("", 17, {silent0}), 9, 5000, {}},
        {"CSM, no identification", Scenario("", 53, {silent1}), 13, 300 + 1000, {0x02}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TEngineRig rig(c.Scenario);
        rig.SetKind(c.Kind);
        rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(2048));
        const uint64_t start = rig.Pump.Now();
        rig.Engine().WriteButtonClick();
        ASSERT_TRUE(rig.Pump.RunUntil([&] { return rig.View.Closed; }, 20000));
        ASSERT_EQ(rig.Boxes.Boxes.size(), 1u);
        EXPECT_EQ(rig.Boxes.Boxes[0].Text, cNoReply);
        EXPECT_NEAR(double(rig.Boxes.Boxes[0].AtMs - start), double(c.BoxAtMs), 5.0);
        EXPECT_EQ(rig.Commands(), c.Commands);
        EXPECT_EQ(rig.Engine().State(), usIdle);
    }
}

TEST(UpdateFixedRate, CancelEndsAtOnceAndClosesTheWindow) {
    TEngineRig rig(Scenario("", 53));
    rig.SetKind(13);
    rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(512));
    rig.Engine().WriteButtonClick();
    ASSERT_TRUE(rig.Pump.RunUntil([&] { return rig.Controls().CancelButton.Visible; }, 10000));
    const size_t heard = rig.Model->HostLog().size();
    rig.Engine().CancelButtonClick();
    EXPECT_TRUE(rig.Engine().CloseRequest());
    ASSERT_TRUE(rig.Pump.RunUntil([&] { return rig.View.Closed; }, 1000));
    EXPECT_EQ(rig.Model->HostLog().size(), heard);  // no sign-off in this family
    EXPECT_TRUE(rig.Boxes.Boxes.empty());
}

// A close request in the middle of a fixed-rate run is granted at once, without a word to the
// device.
TEST(UpdateFixedRate, CloseRequestIsNeverRefused) {
    const std::pair<int, TSimScenario> cases[] = {
        {9, Scenario("", 17)}, {13, Scenario("", 53)}, {19, Scenario("Varkon+", 40)}};
    for (const auto& [kind, scenario] : cases) {
        SCOPED_TRACE(kind);
        TEngineRig rig(scenario);
        rig.SetKind(kind);
        rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(2048));
        rig.Engine().WriteButtonClick();
        ASSERT_TRUE(rig.Pump.RunUntil([&] { return rig.Controls().WriteButton.Enabled; }, 10000));
        const size_t heard = rig.Model->HostLog().size();
        EXPECT_TRUE(rig.Engine().KRFormCloseQuery());
        rig.Pump.AdvanceBy(2000);
        EXPECT_EQ(rig.Model->HostLog().size(), heard);
    }
}

// The directly attached families know no sign-off: every refusal is one box, the wind-up and
// the closed window; no 0x57 goes out.
TEST(UpdateFixedRate, DirectFamilyRefusals) {
    struct TCase {
        TSimScenario Scenario;
        int Kind;
        TFirmwareHeader Header;
        bool PressUpdate;
        const char* Text;
    };
    auto wrongFamily = Scenario("", 17);
    wrongFamily.FamilyByte = 18;
    const TCase cases[] = {
        {wrongFamily, 9, MakeFirmwareHeader(0, 1, 7), false, "Устройство не \"9\"."},
        {Scenario("", 48), 11, MakeFirmwareHeader(2, 1, 7, 0, 0, 48), false,
         "Файл прошивки для другого устройства."},
        {Scenario("", 53, {{sfRefuseBlock, 0, 1, 0x15}}), 13, MakeFirmwareHeader(0, 1, 7), true,
         "Ошибка контрольной суммы."},
        {Scenario("", 17, {{sfRefuseBlock, 0, 0, 0x16}}), 9, MakeFirmwareHeader(0, 1, 7), true,
         "Ошибка записи в устройство."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TEngineRig rig(c.Scenario);
        rig.SetKind(c.Kind);
        rig.ChooseFile(c.Header, Pattern(512));
        rig.Engine().WriteButtonClick();
        if (c.PressUpdate) {
            ASSERT_TRUE(rig.Pump.RunUntil([&] { return rig.Controls().WriteButton.Enabled; }, 10000));
            rig.Engine().WriteButtonClick();
        }
        ASSERT_TRUE(rig.Pump.RunUntil([&] { return rig.View.Closed; }, 20000));
        EXPECT_EQ(rig.Boxes.Texts(), std::vector<std::string>{c.Text});
        for (const auto& w : rig.Model->HostLog()) EXPECT_NE(w.Bytes, TBytes{0x57});
    }
}

// Two announcements at once are no announcement: both consumed, nothing answered.
TEST(UpdateFixedRate, DoubleAnnouncementIsIgnored) {
    TEngineRig rig;
    rig.SetKind(9);
    rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(512));
    rig.Engine().WriteButtonClick();
    rig.Script().Reply({0x01, 0x01}, 3000);
    rig.Pump.AdvanceBy(3100);
    EXPECT_EQ(rig.Script().InQueCount(), 0u);
    EXPECT_EQ(rig.Engine().State(), usWake);
    ASSERT_TRUE(rig.Pump.RunUntil([&] { return rig.View.Closed; }, 5000));
    EXPECT_TRUE(rig.Script().Writes.empty());
    EXPECT_EQ(rig.Boxes.Texts(), std::vector<std::string>{cNoReply});
}

// A doubled acknowledgement is read whole with its block: the refusal of the next block is judged
// as a refusal, and no end mark goes out for a write the device did not take.
TEST(UpdateFixedRate, DoubledAcknowledgementThenRefusal) {
    TEngineRig rig;
    rig.SetKind(9);
    rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(2 * 256));
    int frames = 0;
    rig.Script().Respond = [&](const TBytes& w) {
        if (w == TBytes{0x02}) rig.Script().Reply({0, 0, 0, 17, 0x01, 0x05, 0, 0}, 5);
        if (w.size() == 260) rig.Script().Reply(frames++ == 0 ? TBytes{0x06, 0x06} : TBytes{0x15}, 5);
    };
    rig.Engine().WriteButtonClick();
    rig.Script().Reply({0x01}, 300);
    ASSERT_TRUE(rig.Pump.RunUntil([&] { return rig.Controls().WriteButton.Enabled; }, 10000));
    rig.Engine().WriteButtonClick();
    ASSERT_TRUE(rig.Pump.RunUntil([&] { return rig.View.Closed; }, 10000));
    EXPECT_EQ(rig.Boxes.Texts(), std::vector<std::string>{"Ошибка контрольной суммы."});
    EXPECT_EQ(frames, 2);
    for (const auto& w : rig.Script().Writes) EXPECT_NE(w.Bytes, TBytes{0xFF});
}

// The kind-6 framed write runs inside the Write command; Cancel or a close request stops it after
// the block in flight: one reset command, no block after it, no box, and a prompt wind-up.
TEST(UpdateFixedRate, FramedWriteStopsWhenTheOperatorInterrupts) {
    struct TCase {
        const char* Name;
        bool Close;
    };
    for (const TCase c : {TCase{"cancel", false}, TCase{"close", true}}) {
        SCOPED_TRACE(c.Name);
        TEngineRig rig(Scenario("VarkonB", 6));
        rig.SelectKind(0);
        rig.ChooseFile(MakeFirmwareHeader(3, 1, 2, 3, 2, 1), Pattern(40 * 256));
        rig.Engine().WriteButtonClick();
        ASSERT_TRUE(rig.Pump.RunUntil([&] { return rig.Controls().WriteButton.Enabled; }, 20000));
        rig.Pump.Post(
            [&] {
                if (c.Close) rig.View.CloseWindow();
                else rig.Engine().CancelButtonClick();
            },
            300);
        rig.Engine().WriteButtonClick();
        ASSERT_TRUE(rig.RunToIdle());
        const uint64_t idleAt = rig.Pump.Now();
        EXPECT_LT(rig.Controls().ProgressPosition, 40u);
        EXPECT_GT(rig.Controls().ProgressPosition, 0u);
        const auto& log = rig.Model->HostLog();
        const auto reset = std::find_if(log.begin(), log.end(),
                                        [](const TSimHostBytes& w) { return w.Bytes == TBytes{0x57}; });
        ASSERT_NE(reset, log.end());
        EXPECT_EQ(log.end() - reset, 1);  // nothing after it: no block, no second sign-off
        EXPECT_LT(idleAt - reset->AtMs, 500u);
        EXPECT_TRUE(rig.Boxes.Boxes.empty());
        EXPECT_EQ(rig.View.Closed, c.Close);
    }
}

// A framed write that completes: the success box; the tail of an image under 512 bytes rides
// with the last block.
TEST(UpdateFixedRate, FramedWriteOfOneBlock) {
    TEngineRig rig(Scenario("VarkonB", 6));
    rig.SelectKind(0);
    rig.ChooseFile(MakeFirmwareHeader(3, 1, 2, 3, 2, 1), Pattern(300));
    rig.Engine().WriteButtonClick();
    ASSERT_TRUE(rig.Pump.RunUntil([&] { return rig.Controls().WriteButton.Enabled; }, 20000));
    rig.Engine().WriteButtonClick();
    ASSERT_TRUE(rig.RunToIdle());
    EXPECT_EQ(rig.Boxes.Texts(), std::vector<std::string>{cUpdated});
    EXPECT_EQ(CompareImage(rig.Model->Image(), rig.Data), "");
}

}  // namespace
}  // namespace kv::test
