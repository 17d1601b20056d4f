// The flasher's update journal: --history's table, CSV and filters over both files, and, as
// processes against the simulator, flashers that share one journal, a journal that cannot be
// written (the update and its exit status as without one), and one that cannot be read.
#include "app/cli/FlashHistory.h"
#include "app/engine/FirmwareFile.h"
#include "app/engine/UpdateJournal.h"
#include "platform/AppendFile.h"
#include "platform/Sha256.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileDigest.h"
#include "tests/support/TempDir.h"
#include "tools/devsim/sim/posix/DevsimProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <thread>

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

// The working folder of the test and of the programs it starts, for files named relatively.
class TWorkingFolder {
public:
    explicit TWorkingFolder(const std::string& folder) { std::filesystem::current_path(folder); }
    ~TWorkingFolder() { std::filesystem::current_path(FWas); }

private:
    std::filesystem::path FWas = std::filesystem::current_path();
};

// A flasher is killed after so many lines on standard error: 0 (before its first), the decision,
// 0 %, 50 %, 100 % and the box, just before its append; one that has said all it says (cNever)
// ends.
constexpr size_t cNever = 6;

struct TKilledRun {
    std::string Name;  // the file as given, relative to the working folder
    std::string Path;  // as its record must name it
    size_t KillAfterLines = cNever;
    int Exit = -1;  // -1: killed
    std::string Err;
};

size_t LineCount(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// One flasher on a simulator of its own.
void Execute(TKilledRun& run, const std::string& journal) {
    auto sim = StartSim();
    TChildProcess flash;
    const char* binary = std::getenv("KV_BINARY_DIR");
    if (!flash.Start({std::string(binary ? binary : ".") + "/app/kalvera-flash", "--port", sim->SlavePath(),
                      "--model", "19", "--file", run.Name, "--yes", "--journal", journal}, run.Err)) {
        ADD_FAILURE() << run.Err;
        return;
    }
    if (flash.WaitFor([&] { return LineCount(flash.Err()) >= run.KillAfterLines; }, 30000))
        flash.Signal(SIGKILL);
    run.Exit = flash.Wait(30000);
    run.Err = flash.Err();
}

// Real flashers on one journal, four at a time, each killed (SIGKILL) at a point of its run or
// let end, in a random order; every lane of runs has a thread of its own, so a kill falls at the
// line it waits for. Every run that ended has its record once and whole, naming its file (given
// relatively) absolutely; a killed one has at most one; what a kill under an append left is no
// record and harms no later one; --history reads the journal.
TEST(FlashJournal, FlashersKilledAtAnyPointLeaveEveryEndedRunsRecordOnceAndWhole) {
    TTempDir dir;
    const TWorkingFolder working(dir.Path());
    const std::string folder = std::filesystem::current_path().string();
    const std::string image = FileBytes(ImageFile(dir));
    const std::string journal = dir.File("journal.jsonl");

    constexpr size_t cEach = 3, cLanes = 4;
    std::vector<TKilledRun> runs((cNever + 1) * cEach);
    for (size_t i = 0; i < runs.size(); ++i) {
        runs[i].Name = "image-" + std::to_string(i) + ".dat";
        runs[i].Path = folder + "/" + runs[i].Name;
        runs[i].KillAfterLines = i % (cNever + 1);
        dir.Write(runs[i].Name, image);
    }
    const unsigned seed = std::random_device()();
    std::shuffle(runs.begin(), runs.end(), std::mt19937(seed));
    std::vector<std::thread> lanes;
    for (size_t lane = 0; lane < cLanes; ++lane)
        lanes.emplace_back([&, lane] {
            for (size_t i = lane; i < runs.size(); i += cLanes) Execute(runs[i], journal);
        });
    for (std::thread& lane : lanes) lane.join();
    SCOPED_TRACE("seed " + std::to_string(seed));

    std::map<std::string, int> recordsOf;
    size_t unreadable = 0;
    const TRecordLines lines = ReadRecordLines(journal);
    for (const std::string& line : lines.Lines) {
        const auto r = ParseJournalLine(line);
        if (!r) {
            ++unreadable;
            continue;
        }
        ++recordsOf[r->FilePath];
        EXPECT_EQ(r->Outcome, "written") << line;
        EXPECT_EQ(r->FileSha256, Sha256Of(image)) << line;
    }
    const auto count = [&](const std::string& file) {
        const auto found = recordsOf.find(file);
        return found == recordsOf.end() ? 0 : found->second;
    };
    size_t ended = 0;
    for (const TKilledRun& run : runs) {
        SCOPED_TRACE(run.Name + " killed after " + std::to_string(run.KillAfterLines) + " lines");
        if (run.Exit < 0) {
            EXPECT_LE(count(run.Path), 1);
            continue;
        }
        ++ended;
        EXPECT_EQ(run.Exit, 0) << run.Err;
        EXPECT_EQ(count(run.Path), 1);
    }
    EXPECT_GE(ended, cEach) << "the runs never killed ended";
    EXPECT_LE(unreadable, runs.size() - ended);

    const TRun history = Flash({"--history", "--csv", "--journal", journal});
    EXPECT_EQ(history.Exit, 0) << history.Err;
    EXPECT_EQ(LineCount(history.Out), 1 + lines.Lines.size() - unreadable) << history.Out;
    for (const auto& record : recordsOf) {
        const std::string& file = record.first;
        const auto named = [&](const TKilledRun& run) { return run.Path == file; };
        EXPECT_TRUE(std::any_of(runs.begin(), runs.end(), named)) << file;
        EXPECT_NE(history.Out.find(file), std::string::npos) << file;
    }
}

}  // namespace
}  // namespace kv::test
