// The flasher's update journal: --history's table, CSV and filters over both files, and, as
// processes against the simulator, flashers that share one journal, a journal that cannot be
// written (the update and its exit status as without one), and one that cannot be read.
#include "app/cli/FlashHistory.h"
#include "app/engine/FirmwareFile.h"
#include "app/engine/UpdateJournal.h"
#include "platform/AppendFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tools/devsim/sim/posix/DevsimProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace kv::test {
namespace {

using TArgs = std::vector<std::string>;

struct TRun {
    int Exit = -1;
    std::string Out, Err;
};

TRun Flash(const TArgs& args) {
    const char* dir = std::getenv("KV_BINARY_DIR");
    TChildProcess flash;
    TArgs all = {std::string(dir ? dir : ".") + "/app/kalvera-flash"};
    all.insert(all.end(), args.begin(), args.end());
    std::string error;
    EXPECT_TRUE(flash.Start(all, error)) << error;
    TRun run;
    run.Exit = flash.Wait(30000);
    run.Out = flash.Out();
    run.Err = flash.Err();
    return run;
}

std::unique_ptr<TDevsimProcess> StartSim() {
    auto sim = std::make_unique<TDevsimProcess>();
    std::string error;
    EXPECT_TRUE(sim->Start(DevsimProgram(), {"--adapter", "Varkon+", "--family", "40", "--timeout", "60"}, error))
        << error;
    return sim;
}

std::string ImageFile(const TTempDir& dir) {
    std::vector<uint8_t> data(3000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
    return dir.Write("image.dat", BuildImageFile(MakeFirmwareHeader(0, 1, 7), data));
}

TJournalRecord Record(const char* time, const char* port, int kind, const char* model, const char* outcome) {
    TJournalRecord r;
    r.Time = time;
    r.Port = port;
    r.DevicePath = std::string("/dev/tty") + port;
    r.Kind = kind;
    r.Model = model;
    r.VersionBefore = "1.05";
    r.Outcome = outcome;
    r.FilePath = "/fw/a,\"b\".dat";
    return r;
}

TEST(FlashJournal, HistoryReadsBothFilesSkipsWhatIsNoRecordAndFilters) {
    TTempDir dir;
    const std::string journal = dir.File("journal.jsonl");
    dir.Write("journal.1.jsonl", JournalLine(Record("2027-01-02T10:00:00Z", "COM3", 19, "Тарис - А1", "written")) +
                                     "\nnot a record\n");
    dir.Write("journal.jsonl", JournalLine(Record("2027-01-03T09:00:00Z", "COM4", 0, "Тарис-ИС-1", "no answer")) +
                                   "\n" + JournalLine(Record("2027-01-04T08:00:00Z", "COM3", 0, "Тарис-ИС-1", "written")) +
                                   "\n{\"time\":\"2027-01-05");  // torn
    struct TCase {
        THistoryFilter Filter;
        std::vector<std::string> Times;
    };
    const TCase cases[] = {
        {{}, {"2027-01-02T10:00:00Z", "2027-01-03T09:00:00Z", "2027-01-04T08:00:00Z"}},
        {{.Since = "2027-01-03", .Port = "", .Model = ""}, {"2027-01-03T09:00:00Z", "2027-01-04T08:00:00Z"}},
        {{.Since = "2027-01-03T09:00:01Z", .Port = "", .Model = ""}, {"2027-01-04T08:00:00Z"}},
        {{.Since = "", .Port = "COM3", .Model = ""}, {"2027-01-02T10:00:00Z", "2027-01-04T08:00:00Z"}},
        {{.Since = "", .Port = "/dev/ttyCOM4", .Model = ""}, {"2027-01-03T09:00:00Z"}},
        {{.Since = "", .Port = "", .Model = "Тарис - А1"}, {"2027-01-02T10:00:00Z"}},
        {{.Since = "", .Port = "COM3", .Model = "0"}, {"2027-01-04T08:00:00Z"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Filter.Since + c.Filter.Port + c.Filter.Model);
        std::string error;
        const auto records = ReadHistory(journal, c.Filter, error);
        ASSERT_TRUE(records) << error;
        std::vector<std::string> times;
        for (const TJournalRecord& r : *records) times.push_back(r.Time);
        EXPECT_EQ(times, c.Times);
    }
}

TEST(FlashJournal, HistoryAsATableAndAsCsv) {
    TJournalRecord written = Record("2027-01-02T10:00:00Z", "COM3", 19, "Тарис - А1", "written");
    written.VersionAfter = "1.07";
    TJournalRecord failed = Record("2027-01-03T09:00:00Z", "COM12", 0, "Тарис-ИС-1", "no answer");
    failed.VersionBefore.clear();
    failed.ExitCode = 4;
    // Columns line up by characters, Cyrillic ones too.
    EXPECT_EQ(HistoryTable({written, failed}),
              "time                  port   model       version       file           outcome\n"
              "2027-01-02T10:00:00Z  COM3   Тарис - А1  1.05 -> 1.07  /fw/a,\"b\".dat  written (0)\n"
              "2027-01-03T09:00:00Z  COM12  Тарис-ИС-1  - -> -        /fw/a,\"b\".dat  no answer (4)\n");
    EXPECT_EQ(HistoryCsv({written}),
              "time,port,model,version_before,version_after,file,outcome,exit_code\r\n"
              "2027-01-02T10:00:00Z,COM3,Тарис - А1,1.05,1.07,\"/fw/a,\"\"b\"\".dat\",written,0\r\n");
    EXPECT_TRUE(IsHistoryDate("2027-01-04"));
    EXPECT_TRUE(IsHistoryDate("2027-01-04T05:00:00Z"));
    EXPECT_FALSE(IsHistoryDate("4.1.2027"));
    EXPECT_FALSE(IsHistoryDate("2027-01-04 05:00"));
}

// Two flashers at once on one journal: each record whole, once; --history shows both.
TEST(FlashJournal, TwoFlashersAtOnceEachAppendTheirRecord) {
    TTempDir dir;
    const std::string file = ImageFile(dir);
    const std::string journal = dir.File("journal.jsonl");
    auto a = StartSim();
    auto b = StartSim();
    std::string error;
    TChildProcess first, second;
    const char* binary = std::getenv("KV_BINARY_DIR");
    const std::string program = std::string(binary ? binary : ".") + "/app/kalvera-flash";
    ASSERT_TRUE(first.Start({program, "--port", a->SlavePath(), "--model", "19", "--file", file, "--yes",
                             "--journal", journal}, error)) << error;
    ASSERT_TRUE(second.Start({program, "--port", b->SlavePath(), "--model", "19", "--file", file, "--yes",
                              "--journal", journal}, error)) << error;
    EXPECT_EQ(first.Wait(30000), 0) << first.Err();
    EXPECT_EQ(second.Wait(30000), 0) << second.Err();
    const TRecordLines lines = ReadRecordLines(journal);
    ASSERT_EQ(lines.Lines.size(), 2u);
    std::vector<std::string> ports;
    for (const std::string& line : lines.Lines) {
        const auto r = ParseJournalLine(line);
        ASSERT_TRUE(r) << line;
        EXPECT_EQ(r->Program, "kalvera-flash");
        EXPECT_EQ(r->Outcome, "written");
        EXPECT_EQ(r->VersionAfter, "1.07");
        EXPECT_EQ(r->FileSize, std::filesystem::file_size(file));
        ports.push_back(r->Port);
    }
    std::sort(ports.begin(), ports.end());
    std::vector<std::string> expected = {a->SlavePath(), b->SlavePath()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ports, expected);

    const TRun history = Flash({"--history", "--journal", journal, "--port", a->SlavePath()});
    EXPECT_EQ(history.Exit, 0) << history.Err;
    EXPECT_NE(history.Out.find(a->SlavePath()), std::string::npos) << history.Out;
    EXPECT_EQ(history.Out.find(b->SlavePath()), std::string::npos) << history.Out;
}

// The update and its exit status are what they are without a journal; one line says why not.
TEST(FlashJournal, AJournalThatCannotBeWrittenChangesNothingButALine) {
    TTempDir dir;
    const std::string file = ImageFile(dir);
    auto sim = StartSim();
    const std::string journal = dir.File("no-such-folder/journal.jsonl");
    const TRun run = Flash({"--port", sim->SlavePath(), "--model", "19", "--file", file, "--yes", "--journal", journal});
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_NE(run.Err.find("ok: Версия устройства успешно обновлена."), std::string::npos) << run.Err;
    const std::string told = "журнал обновлений не записан: " + journal + ": ";
    const size_t at = run.Err.find(told);
    EXPECT_NE(at, std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find(told, at + 1), std::string::npos) << "once";

    const TRun none = Flash({"--port", dir.File("no-such-tty"), "--model", "19", "--file", file, "--yes",
                             "--no-journal"});
    EXPECT_EQ(none.Exit, 3) << none.Err;
    EXPECT_EQ(none.Err.find("журнал"), std::string::npos) << none.Err;
}

TEST(FlashJournal, HistoryOfAJournalThatCannotBeReadExitsOne) {
    TTempDir dir;
    std::filesystem::create_directory(dir.File("journal.jsonl"));
    const TRun run = Flash({"--history", "--journal", dir.File("journal.jsonl")});
    EXPECT_EQ(run.Exit, 1);
    EXPECT_NE(run.Err.find("журнал обновлений не прочитан"), std::string::npos) << run.Err;
    const TRun empty = Flash({"--history", "--csv", "--journal", dir.File("none.jsonl")});
    EXPECT_EQ(empty.Exit, 0) << empty.Err;
    EXPECT_EQ(empty.Out, "time,port,model,version_before,version_after,file,outcome,exit_code\r\n");
    EXPECT_EQ(Flash({"--history", "--since", "yesterday"}).Exit, 1);
}

}  // namespace
}  // namespace kv::test
