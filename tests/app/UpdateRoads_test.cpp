// Whole update runs against the device simulator: every family's road to the end, the decision,
// and every refusal on the way; each in the default and in the fast reply mode.
#include "app/engine/FamilyRules.h"
#include "tests/app/EngineFixture.h"
#include "tests/support/SimScenarios.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

// Box texts are compared whole, so a change of wording in the engine has to be repeated here.
const char* const cUpdated = "Версия устройства успешно обновлена.";
const char* const cOtherFile = "Файл прошивки для другого устройства.";

// The reply mode of every rig in a test: default (false) or fast (true).
class UpdateRoads : public testing::TestWithParam<bool> {
protected:
    // Called on a fresh rig before anything is clicked, so that one run never mixes the two reply
    // modes.
    void Mode(TEngineRig& rig) { rig.Engine().SetFastReplies(GetParam()); }
};

// Runs from "Записать" to the decision (or to wherever the run stops before it).
bool RunToDecision(TEngineRig& rig) {
    // The wait below relies on this click disabling the button, which loading the file had
    // enabled. True comes back both for a decision and for a run that ended early, so callers that
    // need the decision check Decided() as well.
    rig.Engine().WriteButtonClick();
    return rig.Pump.RunUntil(
        [&] { return rig.Controls().WriteButton.Enabled || rig.Idle(); }, 60000);
}

bool Decided(TEngineRig& rig) {
    // The state alone is not enough, as usIdentify also covers the time before the device has
    // answered; the caption changes to "Обновить" only for the decision and is "Записать" again
    // after the run.
    return rig.Engine().State() == usIdentify && rig.Controls().WriteButton.Caption == "Обновить";
}

void ExpectImageReceived(TEngineRig& rig, bool wholeImage) {
    // CompareImage gives an empty text when the images match, so a failure prints the difference.
    // Pass true for families that also send the tail after the last full 256-byte block, false for
    // those that drop it.
    EXPECT_EQ(CompareImage(rig.Model->Image(), ExpectedImage(rig.Data, wholeImage)), "");
}

TEST_P(UpdateRoads, DefaultFamilyThroughEachAdapter) {
    struct TCase {
        const char* Adapter;
        int RateItem;
        TBytes Commands;
        TBaudRate BlockRate;
    };
    // The adapter and the rate shape the command list. "Varkon2" gets an extra 0x53 at item 3 but
    // not at item 0, "Varkon3" goes without it even at item 3, and "Varkon+" skips 0x61 as well.
    // The closing part, from 0x88 on, is the same for all.
    const TCase cases[] = {
        {"Varkon2", 3, {0x55, 0x53, 0x61, 0x88, 0x80, 0x57, 0x57, 0x57}, cbr19200},
        {"Varkon2", 0, {0x55, 0x61, 0x88, 0x80, 0x57, 0x57, 0x57}, cbr2400},
        {"Varkon3", 3, {0x55, 0x61, 0x88, 0x80, 0x57, 0x57, 0x57}, cbr19200},
        {"Varkon+", 0, {0x55, 0x88, 0x80, 0x57, 0x57, 0x57}, cbr2400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Adapter) + " item " + std::to_string(c.RateItem));
        TEngineRig rig(Scenario(c.Adapter, 6));
        Mode(rig);
        rig.SelectKind(0);
        rig.SelectRateItem(c.RateItem);
        // 868 bytes make three full blocks and 100 bytes over, hence a progress maximum of 3 and
        // no fourth frame.
        rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(3 * 256 + 100));
        ASSERT_TRUE(RunToDecision(rig));
        ASSERT_TRUE(Decided(rig));
        EXPECT_EQ(rig.Controls().ORPUVerLabel, "1.05");
        EXPECT_TRUE(rig.Controls().CancelButton.Visible);
        EXPECT_FALSE(rig.Controls().MainPanel.Enabled);

        rig.Engine().WriteButtonClick();
        EXPECT_TRUE(rig.Controls().ProgressBar.Visible);
        EXPECT_EQ(rig.Controls().ProgressMax, 3u);
        ASSERT_TRUE(rig.RunToIdle());
        EXPECT_EQ(rig.Boxes.Texts(), std::vector<std::string>{cUpdated});
        EXPECT_EQ(rig.Commands(), c.Commands);
        ExpectImageReceived(rig, false);
        EXPECT_EQ(rig.Controls().ProgressPosition, 3u);
        // Serves both as the count and as the block number expected next.
        size_t frames = 0;
        for (const auto& w : rig.Model->HostLog()) {
            // A block frame is 2 leading bytes and 256 of data; the short commands in the same log
            // are passed over.
            if (w.Bytes.size() != 258) continue;
            EXPECT_EQ(w.Rate, c.BlockRate);
            EXPECT_EQ(w.Bytes[0], 0x40);
            // The second byte numbers the blocks 0, 1, 2, so a repeated, lost or swapped block
            // fails here.
            EXPECT_EQ(w.Bytes[1], frames++);
        }
        // Without this total, a log with no frames at all would pass the loop.
        EXPECT_EQ(frames, 3u);
        EXPECT_FALSE(rig.View.Closed);
        EXPECT_TRUE(rig.Controls().MainPanel.Enabled);
        EXPECT_EQ(rig.Controls().WriteButton.Caption, "Записать");
    }
}

TEST_P(UpdateRoads, UpdateDecision) {
    struct TCase {
        uint8_t Major, Minor;
        uint8_t FileMinor;
        int Kind;
        uint8_t Family;
        // Set only where the byte the device reports is to differ from the family it is simulated
        // as.
        std::optional<uint8_t> FamilyByte;
        const char* Version;
        bool Newer;
    };
    // The file's major number is 1 throughout. Version bytes are read as two decimal digits: 0x23
    // is 23, so a file with 25 is newer and one with 23 is not. In the fourth row the minors are
    // equal but device major 12 is above 1, so no update is needed. 0x46 without its top two bits
    // is 6, the family asked for.
    const TCase cases[] = {
        {0x01, 0x23, 25, 0, 6, std::nullopt, "1.23", true},
        {0x01, 0x23, 23, 0, 6, std::nullopt, "1.23", false},
        {0x01, 0x0A, 5, 0, 6, std::nullopt, "1.0A", true},        // "0A" counts as 0
        {0x12, 0x05, 5, 0, 6, std::nullopt, "12.05", false},
        {0x01, 0x00, 5, 0, 6, 0x46, "1.00", true},                // bits 6 and 7 ignored
        {0x01, 0x00, 5, 15, 22, 0x17, "1.00", true},              // 23 counts as 22
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Version);
        TSimScenario scenario = Scenario("Varkon+", c.Family);
        scenario.VersionMajor = c.Major;
        scenario.VersionMinor = c.Minor;
        scenario.FamilyByte = c.FamilyByte;
        TEngineRig rig(scenario);
        Mode(rig);
        rig.SelectKind(c.Kind);
        rig.ChooseFile(MakeFirmwareHeader(0, 1, c.FileMinor), Pattern(256));
        ASSERT_TRUE(RunToDecision(rig));
        ASSERT_TRUE(Decided(rig));
        // An older or equal file is no refusal: the operator learns of it from the label and its
        // colour alone.
        EXPECT_TRUE(rig.Boxes.Boxes.empty());
        EXPECT_EQ(rig.Controls().ORPUVerLabel, c.Version);
        EXPECT_TRUE(rig.Controls().MessLabel.Visible);
        EXPECT_EQ(rig.Controls().MessLabelColor, c.Newer ? clGreen : clRed);
        EXPECT_EQ(rig.Controls().MessLabel.Caption, c.Newer ? "Устройство нуждается в обновлении."
                                                            : "Устройство не нуждается в обновлении.");
        EXPECT_TRUE(rig.Controls().WriteButton.Enabled);  // never blocks the update
        // The run is waiting for the operator here and would not end by itself, so it is cancelled
        // to bring the rig to idle.
        rig.Engine().CancelButtonClick();
        ASSERT_TRUE(rig.RunToIdle());
    }
}

// Each refusal: the one box, and the end the run takes (commands the device heard).
TEST_P(UpdateRoads, RefusalsEndInOneBox) {
    struct TCase {
        TSimScenario Scenario;
        int Kind;
        TFirmwareHeader Header;
        // True for the rows whose refusal comes from a block, which needs the write to be started
        // first.
        bool PressUpdate;
        std::string Text;
        TBytes Commands;
        TRunOutcome Outcome;
    };
    const auto format0 = MakeFirmwareHeader(0, 1, 7);
    // Takes the scenario by value and returns the changed copy, so each row can state its own
    // deviation in place.
    auto with = [](TSimScenario s, auto change) {
        change(s);
        return s;
    };
    // The last value is the byte the device answers with: 0x15 leads to the checksum text, 0x16 to
    // the write error text.
    const TSimFault refuse15{sfRefuseBlock, 0, 1, 0x15};
    const TSimFault refuse16{sfRefuseBlock, 0, 1, 0x16};
    // The commands show how far each run got. A lone 0x55 means it stopped at the adapter; two
    // closing 0x57 follow a wrong device or file; a block error leaves one. "VarkonB" refuses a
    // format 0 file before 0x88 and 0x80 are sent.
    const TCase cases[] = {
        {Scenario("Varkon4", 6), 0, format0, false, "Устройство не определилось!", {0x55}, roNoAnswer},
        {Scenario("VarkonM", 6), 0, format0, false, "Устройство не определилось!", {0x55}, roNoAnswer},
        // Noise answered the wake byte: no adapter answered.
        {Scenario("Xyz1234", 6), 0, format0, false, "Неизвестный тип адаптера: Xyz1234", {0x55}, roNoAnswer},
        {with(Scenario("Varkon+", 6), [](auto& s) { s.FamilyByte = 7; }), 0, format0, false,
         "Устройство не \"Тарис-ИС-1\".", {0x55, 0x88, 0x80, 0x57, 0x57}, roWrongDevice},
        {with(Scenario("Varkon2", 6), [](auto& s) { s.FamilyByte = 0; }), 0, format0, false,
         "Устройство неправильно проинициализировано.", {0x55, 0x61, 0x88, 0x80, 0x57, 0x57}, roWrongDevice},
        {Scenario("Varkon+", 6), 0, MakeFirmwareHeader(1, 1, 7), false, cOtherFile,
         {0x55, 0x88, 0x80, 0x57, 0x57}, roWrongDevice},
        {Scenario("VarkonB", 6), 0, format0, false, cOtherFile, {0x55, 0x57, 0x57}, roWrongDevice},
        {with(Scenario("Varkon+", 6), [&](auto& s) { s.Faults = {refuse15}; }), 0, format0, true,
         "Ошибка контрольной суммы.", {0x55, 0x88, 0x80, 0x57}, roWriteFailed},
        {with(Scenario("Varkon+", 6), [&](auto& s) { s.Faults = {refuse16}; }), 0, format0, true,
         "Ошибка записи в устройство.", {0x55, 0x88, 0x80, 0x57}, roWriteFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TEngineRig rig(c.Scenario);
        Mode(rig);
        rig.SelectKind(c.Kind);
        rig.ChooseFile(c.Header, Pattern(3 * 256));
        // For the rows without PressUpdate this stops at idle instead of at a decision, which is
        // why Decided() is asked only inside the branch.
        ASSERT_TRUE(RunToDecision(rig));
        if (c.PressUpdate) {
            ASSERT_TRUE(Decided(rig));
            rig.Engine().WriteButtonClick();
            // After a block error the run waits for the device's next byte; the operator cancels.
            ASSERT_TRUE(rig.RunUntilState(usSignOff));
            rig.Pump.AdvanceBy(10000);
            // Ten seconds of silence must not end this wait.
            EXPECT_EQ(rig.Engine().State(), usSignOff);
            rig.Engine().CancelButtonClick();
        }
        ASSERT_TRUE(rig.RunToIdle());
        EXPECT_EQ(rig.Boxes.Texts(), std::vector<std::string>{c.Text});
        EXPECT_EQ(rig.Commands(), c.Commands);
        // One run reports exactly one result, and the box it carries has to be the one the
        // operator saw.
        ASSERT_EQ(rig.Events.Results.size(), 1u);
        EXPECT_EQ(rig.Events.Results[0].Outcome, c.Outcome);
        EXPECT_EQ(rig.Events.Results[0].Box.Text, c.Text);
        EXPECT_FALSE(rig.View.Closed);
        EXPECT_TRUE(rig.Engine().ReceiveIdle());
    }
}

// Replies that come in two parts, and replies that come late: the same road to the same end.
TEST_P(UpdateRoads, SplitAndLateReplies) {
    TSimScenario scenario = Scenario("Varkon2", 6);
    // Replies 0 and 2 arrive in two parts 30 ms apart and reply 3 comes 400 ms late, so the engine
    // has to collect a partial reply and wait out a slow one.
    scenario.Faults = {{sfSplitReply, 0, 0, 0, 30}, {sfSplitReply, 2, 0, 0, 30},
                       {sfSlow, 3, 0, 0, 0, 400}};
    TEngineRig rig(scenario);
    Mode(rig);
    rig.SelectKind(0);
    rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(3 * 256));
    ASSERT_TRUE(RunToDecision(rig));
    ASSERT_TRUE(Decided(rig));
    EXPECT_EQ(rig.Controls().ORPUVerLabel, "1.05");
    rig.Engine().WriteButtonClick();
    ASSERT_TRUE(rig.RunToIdle());
    EXPECT_EQ(rig.Boxes.Texts(), std::vector<std::string>{cUpdated});
    // This is the list of an undisturbed "Varkon2" run at the default 2400. A command repeated out
    // of impatience would show as an extra byte.
    EXPECT_EQ(rig.Commands(), (TBytes{0x55, 0x61, 0x88, 0x80, 0x57, 0x57, 0x57}));
    ExpectImageReceived(rig, false);
}

// Families 40 and 62: block packets, a 300 ms pause after the last, the success box, no
// end-of-write command; the window stays open.
TEST_P(UpdateRoads, BlockPacketFamilies) {
    struct TCase {
        int Kind;
        uint8_t Family;
        size_t Size;
        std::vector<std::pair<uint32_t, uint16_t>> Packets;  // address, length
    };
    // 5000 bytes split into 2048 + 2048 + 904 and 2500 into 1024 + 1024 + 452. The last packet
    // carries just what is left, without padding, and starts where the one before it ended.
    const TCase cases[] = {
        {19, 40, 5000, {{0, 2048}, {2048, 2048}, {4096, 904}}},
        {20, 62, 2500, {{0, 1024}, {1024, 1024}, {2048, 452}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Family));
        TEngineRig rig(Scenario("Varkon+", c.Family));
        Mode(rig);
        rig.SelectKind(c.Kind);
        rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(c.Size));
        ASSERT_TRUE(RunToDecision(rig));
        ASSERT_TRUE(Decided(rig));
        rig.Engine().WriteButtonClick();
        ASSERT_TRUE(rig.RunToIdle());
        std::vector<TSimHostBytes> packets;
        for (const auto& w : rig.Model->HostLog())
            if (w.Bytes.size() > 2) packets.push_back(w);
        // Must stop the test on a mismatch, because the loop below indexes both lists by the same
        // counter.
        ASSERT_EQ(packets.size(), c.Packets.size());
        for (size_t i = 0; i < packets.size(); ++i) {
            const TBytes& p = packets[i].Bytes;
            // The 9 bytes around the data are the 0x40 mark, two of length, four of address and
            // two more that are not examined here.
            EXPECT_EQ(p.size(), c.Packets[i].second + 9u);
            EXPECT_EQ(p[0], 0x40);
            // Length and address travel low byte first: 2048 is 0x0800, so p[1] is 0x00 and p[2]
            // is 0x08.
            EXPECT_EQ(p[1] | p[2] << 8, c.Packets[i].second);
            EXPECT_EQ(uint32_t(p[3] | p[4] << 8 | p[5] << 16 | p[6] << 24), c.Packets[i].first);
            EXPECT_EQ(packets[i].Rate, cbr115200);
        }
        ASSERT_EQ(rig.Boxes.Boxes.size(), 1u);
        EXPECT_EQ(rig.Boxes.Boxes[0].Text, cUpdated);
        // The pause counts from the moment the last packet was logged; only its lower bound is
        // checked, as the device's answer adds to it.
        EXPECT_GE(rig.Boxes.Boxes[0].AtMs, packets.back().AtMs + 300);
        // Nothing follows 0x80: the 0x57 bytes that close a default-family run would be an error
        // here.
        EXPECT_EQ(rig.Commands(), (TBytes{0x55, 0x88, 0x80}));
        ExpectImageReceived(rig, true);
        EXPECT_FALSE(rig.View.Closed);
    }
}

// The directly attached families: the device announces itself; KD and CNC close the window
// after the end mark, CSM shows the success box and stays.
TEST_P(UpdateRoads, DirectFamilies) {
    struct TCase {
        int Kind;
        uint8_t Family;
        bool Click;            // KD and CSM wait for "Обновить"; CNC writes at once
        TBytes Commands;       // the short writes: answers to announcements and the end mark
        std::vector<std::string> Texts;
        bool Closes;
        const char* Version;
    };
    // CNC answers two announcements, so 0x02 appears twice, and it never waits for a click. CSM
    // ends with 0xAA twice instead of 0xFF. An empty text list goes with a window that closes.
    const TCase cases[] = {
        {9, 17, true, {0x02, 0xFF}, {}, true, "1.05"},
        {13, 53, true, {0x02, 0xAA, 0xAA}, {cUpdated}, false, "1.05"},
        {11, 48, false, {0x02, 0x02, 0xFF}, {}, true, "1.05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Family));
        TEngineRig rig(Scenario("", c.Family));
        Mode(rig);
        rig.SetKind(c.Kind);
        rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(2 * 256));
        rig.Engine().WriteButtonClick();
        // Checked before the pump runs again, so the state, the time-out and the rate are those
        // the click itself set up, before the device has said anything.
        EXPECT_EQ(rig.Engine().State(), usWake);
        EXPECT_EQ(rig.Engine().TimeOut().Interval(), 5000u);
        EXPECT_EQ(rig.Port().BaudRate(), FamilyRules(c.Family).StartRate);
        if (c.Click) {
            ASSERT_TRUE(rig.Pump.RunUntil([&] { return Decided(rig); }, 10000));
            rig.Engine().WriteButtonClick();
        }
        uint64_t lastFrameAt = 0;
        // Collected while the run goes on, because the button's state at the end cannot tell
        // whether it was ever shown.
        bool cancelShown = false;
        ASSERT_TRUE(rig.Pump.RunUntil(
            [&] {
                cancelShown |= rig.Controls().CancelButton.Visible;
                return rig.Idle();
            },
            60000));
        // Each 260-byte frame overwrites the time, leaving that of the last one; shorter writes
        // such as the end mark do not count.
        for (const auto& w : rig.Model->HostLog())
            if (w.Bytes.size() == 260) lastFrameAt = w.AtMs;
        EXPECT_EQ(cancelShown, c.Click);
        EXPECT_EQ(rig.Commands(), c.Commands);
        EXPECT_EQ(rig.Boxes.Texts(), c.Texts);
        // Also KD and CNC, which end without a box, report a written image.
        ASSERT_EQ(rig.Events.Results.size(), 1u);
        EXPECT_EQ(rig.Events.Results[0].Outcome, roWritten);
        // The engine's own report has to agree with the table: only the families that wait for
        // "Обновить" ask for confirmation.
        EXPECT_EQ(rig.Events.Decision.AwaitsConfirmation, c.Click);
        EXPECT_EQ(rig.View.Closed, c.Closes);
        ExpectImageReceived(rig, false);
        // Only CSM has a box to time; it must come no sooner than 500 ms after the last frame.
        if (!c.Texts.empty()) {
            EXPECT_GE(rig.Boxes.Boxes[0].AtMs, lastFrameAt + 500);
        }
    }
}

// Kind 6 behind the framed adapter: framed identification and a framed write of 256, 256 and
// 488 bytes.
TEST_P(UpdateRoads, FramedIdentificationAndWrite) {
    TSimScenario scenario = Scenario("VarkonB", 6);
    scenario.DevClass = 2;
    scenario.DevModel = 1;
    scenario.ProgVersion[0] = 1;
    TEngineRig rig(scenario);
    Mode(rig);
    rig.SelectKind(0);
    rig.ChooseFile(MakeFirmwareHeader(3, 1, 2, 3, 2, 1), Pattern(1000));
    EXPECT_EQ(rig.Controls().FileVerLabel, "1.02.03");
    ASSERT_TRUE(RunToDecision(rig));
    ASSERT_TRUE(Decided(rig));
    EXPECT_EQ(rig.Controls().ORPUVerLabel, "1.00.00");
    EXPECT_EQ(rig.Controls().MessLabelColor, clGreen);

    rig.Engine().WriteButtonClick();
    ASSERT_TRUE(rig.RunToIdle());
    EXPECT_EQ(rig.Boxes.Texts(), std::vector<std::string>{cUpdated});
    std::vector<std::pair<uint32_t, size_t>> blocks;  // address, length
    for (const auto& w : rig.Model->HostLog()) {
        const TBytes& f = w.Bytes;
        if (f.size() < 13 || f[0] != 0x46 || f[4] != 0x0D) continue;
        blocks.push_back({uint32_t(f[7] | f[8] << 8 | f[9] << 16 | f[10] << 24), f[5] | f[6] << 8});
    }
    const std::vector<std::pair<uint32_t, size_t>> expected{{0, 256}, {256, 256}, {512, 488}};
    EXPECT_EQ(blocks, expected);
    EXPECT_EQ(rig.Controls().ProgressPosition, 3u);
    ExpectImageReceived(rig, true);
    // The fast mode awaits the accept frame's last byte as the event character, then gives it back.
    EXPECT_EQ(rig.Sim().EventChars, (GetParam() ? TBytes{0x17, 0x06} : TBytes{}));
}

// A byte-command device that reports family 0 behind "Varkon+" is identified framed.
TEST_P(UpdateRoads, FramedIdentificationBehindTheDirectAdapter) {
    TSimScenario scenario = Scenario("Varkon+", 40);
    // The device is simulated as family 40 but reports 0. Behind "Varkon2" such a 0 is refused as
    // a badly initialised device; here it leads on to the framed identification.
    scenario.FamilyByte = 0;
    scenario.DevClass = 1;
    scenario.DevModel = 3;
    TEngineRig rig(scenario);
    Mode(rig);
    rig.SelectKind(19);
    rig.ChooseFile(MakeFirmwareHeader(3, 1, 2, 3, 1, 3), Pattern(2048));
    ASSERT_TRUE(RunToDecision(rig));
    ASSERT_TRUE(Decided(rig));
    // The simulator's DevModel comes back as DevSubType, and the file header ends in the same 1
    // and 3. The three-part version also shows that the framed road was taken.
    EXPECT_EQ(rig.Engine().DeviceID().DevSubType, 3);
    EXPECT_EQ(rig.Controls().ORPUVerLabel, "1.00.00");
}

// Every TEST_P above runs once per value. A new one must call Mode(), or both of its runs would
// use the same reply mode.
INSTANTIATE_TEST_SUITE_P(Replies, UpdateRoads, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             // Gives the runs readable names in reports and filters, in place of
                             // the default index.
                             return info.param ? "Fast" : "Default";
                         });

}  // namespace
}  // namespace kv::test
