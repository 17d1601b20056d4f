// The update journal through the engine and the simulator: one record per run that reached the
// device, for every outcome a run can have, with what the run knew; none for a run refused
// before the line was used; a journal that cannot be written changes nothing of the run.
#include "app/engine/UpdateJournal.h"
#include "platform/Sha256.h"
#include "tests/app/EngineFixture.h"
#include "tests/support/FileDigest.h"
#include "tests/support/SimScenarios.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace kv::test {
namespace {

const char* const cUpdated = "Версия устройства успешно обновлена.";

enum TOperator { opConfirm, opStopAtDecision, opStopAfterBlock, opNothing };

// The operator's part: what the window's operator (or the flasher's options) do at the decision.
void Operate(TEngineRig& rig, TOperator op) {
    rig.Pump.RunUntil([&] { return rig.Engine().AwaitsConfirmation() || rig.Idle(); }, 60000);
    if (rig.Idle() || op == opNothing) return;
    if (op == opStopAtDecision) {
        rig.Engine().Stop();
        return;
    }
    rig.Engine().Confirm();
    if (op == opStopAfterBlock) {
        rig.Pump.RunUntil([&] { return rig.Events.LastProgress.BlocksDone >= 1; }, 10000);
        rig.Engine().Stop();
    }
}

// A run to its end; after a refused block the device's next byte is waited for without a
// time-out, so the operator stops it, as the flasher does after a second.
void RunToEnd(TEngineRig& rig, TOperator op) {
    ASSERT_TRUE(rig.Engine().Start());
    Operate(rig, op);
    ASSERT_TRUE(rig.Pump.RunUntil([&] {
        if (rig.Engine().WaitsWithoutTimeOut()) rig.Engine().Stop();
        return rig.Idle();
    }, 120000));
}

struct TJournalRig {
    explicit TJournalRig(TEngineRig& rig, const std::string& path)
        : Journal(rig.Pump, JournalPlace(path),
                  TJournalSource{.Program = "test",
                                 .Port = [] { return TJournalPort{"COM7", "/dev/ttyUSB3", "FT232R USB UART (FTDI)"}; },
                                 .Plug = 4,
                                 .Now = [] { return std::chrono::sys_days{std::chrono::year{2027} / 1 / 4} + std::chrono::hours{5}; }}) {
        Journal.OnFailed = [this](const std::string& reason) { Failures.push_back(reason); };
        Journal.Attach(rig.Engine());
    }
    TUpdateJournal Journal;
    std::vector<std::string> Failures;
};

std::vector<TJournalRecord> Records(const std::string& path) {
    std::vector<TJournalRecord> records;
    for (const std::string& line : ReadRecordLines(path).Lines)
        if (auto r = ParseJournalLine(line)) records.push_back(*r);
    return records;
}

TEST(UpdateJournal, EveryOutcomeOfARunLeavesOneRecordWithItsCodeBoxAndVersions) {
    struct TCase {
        const char* Name;
        TSimScenario Scenario;
        bool DeviceMissing;
        TOperator Op;
        int Code;
        const char* Word;
        const char* Box;  // "" none; nullptr: any (the port's own text)
        const char* Before;
        const char* After;
    };
    auto familyByte = [](uint8_t byte) {
        TSimScenario s = Scenario("Varkon+", 6);
        s.FamilyByte = byte;
        return s;
    };
    const TCase cases[] = {
        {"written", Scenario("Varkon+", 6), false, opConfirm, 0, "written", cUpdated, "1.05", "1.07"},
        {"port failed", Scenario("Varkon+", 6), true, opNothing, 3, "port failed", nullptr, "", ""},
        {"no answer", Scenario("Varkon4", 6), false, opNothing, 4, "no answer", "Устройство не определилось!", "", ""},
        {"wrong device", familyByte(7), false, opNothing, 5, "wrong device", "Устройство не \"Тарис-ИС-1\".", "1.05", "1.05"},
        {"not written", Scenario("Varkon+", 6), false, opStopAtDecision, 6, "not written", "", "1.05", "1.05"},
        {"write failed", Scenario("Varkon+", 6, {TSimFault{sfRefuseBlock, 0, 1, 0x16}}), false, opConfirm, 7,
         "write failed", "Ошибка записи в устройство.", "1.05", ""},
        {"interrupted", Scenario("Varkon+", 6), false, opStopAfterBlock, 130, "interrupted", "", "1.05", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TEngineRig rig(c.Scenario, c.DeviceMissing);
        const std::string path = rig.Dir.File("journal.jsonl");
        TJournalRig journal(rig, path);
        rig.SelectKind(0);
        rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(3 * 256));
        RunToEnd(rig, c.Op);
        ASSERT_EQ(rig.Events.Results.size(), 1u);
        const std::vector<TJournalRecord> records = Records(path);
        ASSERT_EQ(records.size(), 1u);
        const TJournalRecord& r = records[0];
        EXPECT_EQ(r.ExitCode, c.Code);
        EXPECT_EQ(r.Outcome, c.Word);
        if (c.Box) EXPECT_EQ(r.Box, c.Box);
        else EXPECT_EQ(r.Box, rig.Events.Results[0].Box.Text);
        EXPECT_EQ(r.VersionBefore, c.Before);
        EXPECT_EQ(r.VersionAfter, c.After);
        EXPECT_EQ(r.BlocksWritten, rig.Events.LastProgress.BlocksDone);
        EXPECT_EQ(r.BlocksTotal, 3u);
        EXPECT_TRUE(journal.Failures.empty());
    }
}

TEST(UpdateJournal, ARecordNamesTheMachinePortModelAndTheWholeFileItWrote) {
    TEngineRig rig(Scenario("Varkon+", 6));
    const std::string path = rig.Dir.File("journal.jsonl");
    TJournalRig journal(rig, path);
    rig.SelectKind(0);
    rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(3 * 256));
    RunToEnd(rig, opConfirm);
    const std::vector<TJournalRecord> records = Records(path);
    ASSERT_EQ(records.size(), 1u);
    const TJournalRecord& r = records[0];
    EXPECT_EQ(r.Time, "2027-01-04T05:00:00Z");
    EXPECT_FALSE(r.Host.empty());
    EXPECT_FALSE(r.User.empty());
    EXPECT_EQ(r.Program, "test");
    EXPECT_EQ(r.Port, "COM7");
    EXPECT_EQ(r.DevicePath, "/dev/ttyUSB3");
    EXPECT_EQ(r.Adapter, "FT232R USB UART (FTDI)");
    EXPECT_EQ(r.AdapterType, 4);
    EXPECT_EQ(r.Kind, 0);
    EXPECT_EQ(r.Model, CatalogueNodes()[FindKindNode(0)].Text);
    EXPECT_EQ(r.Family, 6);
    const std::string file = rig.Controls().FileNameEdit;
    const std::string bytes = FileBytes(file);
    EXPECT_EQ(r.FilePath, file);
    EXPECT_EQ(r.FileSize, bytes.size());
    EXPECT_EQ(r.FileVersion, "1.07");
    // The digest of the file as it lies on the disk, header and all.
    EXPECT_EQ(r.FileSha256, Sha256Of(bytes));
    EXPECT_GT(r.Seconds, 0);
    EXPECT_EQ(r.Plug, 4u);
}

// A file refused as the run starts never reached the device; a second run is a second record.
TEST(UpdateJournal, ARunRefusedBeforeTheLineWritesNoRecordAndEachRunItsOwn) {
    TEngineRig rig(Scenario("Varkon+", 6));
    const std::string path = rig.Dir.File("journal.jsonl");
    TJournalRig journal(rig, path);
    rig.SelectKind(0);
    rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(3 * 256));
    rig.Dir.Write("image1.dat", std::string("short"));
    ASSERT_TRUE(rig.Engine().Start());
    ASSERT_TRUE(rig.RunToIdle());
    ASSERT_EQ(rig.Events.Results.size(), 1u);
    EXPECT_EQ(rig.Events.Results[0].Outcome, roFileRefused);
    EXPECT_TRUE(Records(path).empty());

    rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(3 * 256));
    RunToEnd(rig, opConfirm);
    RunToEnd(rig, opStopAtDecision);
    const std::vector<TJournalRecord> records = Records(path);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Outcome, "written");
    EXPECT_EQ(records[1].Outcome, "not written");
}

// The run ends as it would without a journal: same outcome, same box, nothing shown of the
// journal by the engine; the front end hears the reason once per record.
TEST(UpdateJournal, AJournalThatCannotBeWrittenLeavesTheRunAsItIs) {
    TEngineRig rig(Scenario("Varkon+", 6));
    TJournalRig journal(rig, rig.Dir.File("no-such-folder/journal.jsonl"));
    rig.SelectKind(0);
    rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(3 * 256));
    RunToEnd(rig, opConfirm);
    ASSERT_EQ(rig.Events.Results.size(), 1u);
    EXPECT_EQ(rig.Events.Results[0].Outcome, roWritten);
    EXPECT_EQ(rig.Boxes.Texts(), std::vector<std::string>{cUpdated});
    ASSERT_EQ(journal.Failures.size(), 1u);
    EXPECT_FALSE(journal.Failures[0].empty());
}

TEST(UpdateJournal, OlderFileAndSettingNameTheirFiles) {
    EXPECT_EQ(OlderJournalPath("/a/b/journal.jsonl"), "/a/b/journal.1.jsonl");
    EXPECT_EQ(OlderJournalPath("/a.d/journal"), "/a.d/journal.1");
    EXPECT_EQ(OlderJournalPath(".journal"), ".journal.1");
    EXPECT_EQ(JournalFileOfSetting("0"), "");
    EXPECT_EQ(JournalFileOfSetting("/x/j.jsonl"), "/x/j.jsonl");
    const std::string standard = JournalFileOfSetting("");
    EXPECT_TRUE(standard.ends_with("journal.jsonl") && standard.find("kalvera-update") != std::string::npos)
        << standard;
}

}  // namespace
}  // namespace kv::test
