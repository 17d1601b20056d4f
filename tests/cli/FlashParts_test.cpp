// The flasher's parts that need no device: options, what they resolve to, the progress lines
// and the exit status of several ports.
#include "app/cli/FlashOptions.h"
#include "app/cli/FlashReport.h"
#include "app/cli/FlashScreen.h"
#include "app/cli/FlashTarget.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace kv {
namespace {

using TArgs = std::vector<std::string>;

// The command line that most cases extend through With(). It is valid by itself, so when an
// extended case is refused, the cause is what the case added. NoPort and NoFile instead leave out
// one pair of it each.
const TArgs cRun = {"--port", "/dev/ttyUSB0", "--model", "19", "--file", "a.dat"};

// Takes args by value and returns the copy, so cRun stays as it is for the next case. The
// additions go to the end, which puts them after the options already there.
TArgs With(TArgs args, const TArgs& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Action is compared in every row. ErrorPart is looked at when a usage error is expected and Ports
// when a run is expected; the other rows leave them empty.
struct TOptionsCase {
    const char* Name;
    TArgs Args;
    TFlashAction Action;
    std::string ErrorPart;  // part of the error, for faUsageError
    std::vector<std::string> Ports;
};

// The table checks the action, the error and the ports. The three command lines after it check the
// fields that the table has no column for.
TEST(FlashOptions, ReadTheCommandLineOrSayWhatIsWrong) {
    const TOptionsCase cases[] = {
        {"Run", cRun, faRun, "", {"/dev/ttyUSB0"}},
        {"PortsRepeatedAndListed", With(cRun, {"--port", "COM3", "--ports", "COM4,/dev/pts/7"}),
         faRun, "", {"/dev/ttyUSB0", "COM3", "COM4", "/dev/pts/7"}},
        {"Help", {"--help"}, faHelp, "", {}},
        {"HelpWinsOverARun", With(cRun, {"--help"}), faHelp, "", {}},
        {"Version", {"--version"}, faVersion, "", {}},
        {"ListPorts", {"--list-ports"}, faListPorts, "", {}},
        {"ListModels", {"--list-models"}, faListModels, "", {}},
        {"UnknownOption", With(cRun, {"--frobnicate"}), faUsageError, "frobnicate", {}},
        {"NoPort", {"--model", "19", "--file", "a.dat"}, faUsageError, "--port", {}},
        {"NoFile", {"--port", "COM3", "--model", "19"}, faUsageError, "--file", {}},
        {"YesAndCheck", With(cRun, {"--yes", "--check"}), faUsageError, "exclude", {}},
        {"RateNotANumber", With(cRun, {"--rate", "fast"}), faUsageError, "rate", {}},
        {"SamePortTwice", With(cRun, {"--port", "/dev/ttyUSB0"}), faUsageError, "twice", {}},
        {"WatchWithoutYes", {"--watch", "--model", "19", "--file", "a.dat"}, faUsageError, "--yes", {}},
        {"WatchAndPort", With(cRun, {"--watch", "--yes"}), faUsageError, "exclude", {}},
        {"OnlyWithoutWatch", With(cRun, {"--only", "ttyUSB*"}), faUsageError, "--watch", {}},
    };

    for (const TOptionsCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TFlashOptions o = ParseFlashOptions(c.Args);
        EXPECT_EQ(o.Action, c.Action) << o.Error;
        // A part of the message is enough, so its wording may change as long as the option or the
        // key word stays in it.
        if (c.Action == faUsageError) {
            EXPECT_NE(o.Error.find(c.ErrorPart), std::string::npos) << o.Error;
        }
        // The order counts: --port and --ports fill one list as they come on the command line, and
        // COM4,/dev/pts/7 is split at the comma into two entries.
        if (c.Action == faRun) {
            EXPECT_EQ(o.Ports, c.Ports);
        }
    }
    // All switches of a run at once, except --check: together with --yes it is refused, as the
    // YesAndCheck row shows, so Check has to stay false here.
    const TFlashOptions o = ParseFlashOptions(With(cRun, {"--rate", "38400", "--yes", "--json",
                                                          "--quiet", "--trace", "t.txt", "--force"}));
    EXPECT_EQ(o.Rate, 38400u);
    EXPECT_TRUE(o.Yes && o.Json && o.Quiet && o.Force && !o.Check);
    EXPECT_EQ(o.Trace, "t.txt");
    // The folder after --watch may be left out. The next word here is --only, another option, so
    // it must not be taken for the folder and WatchFolder stays empty.
    const TFlashOptions station = ParseFlashOptions({"--watch", "--only", "usb-*", "--model", "19",
                                                     "--file", "a.dat", "--yes"});
    EXPECT_EQ(station.Action, faRun) << station.Error;
    EXPECT_TRUE(station.Watch);
    EXPECT_EQ(station.WatchFolder, "");
    EXPECT_EQ(station.Only, "usb-*");
    // A word after --watch that is no option is the folder. Just the folder is compared here, not
    // the action.
    EXPECT_EQ(ParseFlashOptions({"--watch", "/dev/serial/by-id", "--model", "19", "--file", "a.dat",
                                 "--check"}).WatchFolder, "/dev/serial/by-id");
}

// One model argument with an optional --rate. Kind also tells what to expect: from 0 up the model
// must resolve to Kind and ResolvedRate, with -1 it must be refused with ErrorPart in the error,
// and ResolvedRate is not looked at.
struct TModelCase {
    const char* Name;
    std::string Model;
    std::optional<uint32_t> Rate;
    int Kind;  // -1: refused
    uint32_t ResolvedRate;
    std::string ErrorPart;
};

// Without a rate, kind 0 gets 2400, the first of the rates it offers, and kind 19 gets its single
// rate, 38400. Asking kind 19 for 9600 is refused, and the error lists what is offered instead.
TEST(FlashTarget, ModelByCatalogueNameOrKindAndOnlyTheRatesTheWindowOffers) {
    const TModelCase cases[] = {
        {"ByName", "Тарис-ИС-1", {}, 0, 2400, ""},
        {"ByKind", "0", {}, 0, 2400, ""},
        {"OfferedRate", "0", 9600, 0, 9600, ""},
        {"FixedRateKind", "19", {}, 19, 38400, ""},
        {"FixedRateKindGivenItsRate", "19", 38400, 19, 38400, ""},
        {"FixedRateKindOtherRate", "19", 9600, -1, 0, "offered: 38400"},
        {"RateNotInTheList", "0", 115200, -1, 0, "offered: 2400, 4800, 9600, 19200, 38400"},
        {"KindWithoutACatalogueNode", "11", {}, 11, 19200, ""},
        {"KDWithoutACatalogueNode", "9", {}, 9, 19200, ""},
        {"KindTheEngineDoesNotKnow", "30", {}, -1, 0, "unknown model"},
        {"CategoryName", "УОП", {}, -1, 0, "unknown model"},
        {"NoSuchName", "Тарис", {}, -1, 0, "unknown model"},
    };

    for (const TModelCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string error;
        const auto model = ResolveModel(c.Model, c.Rate, error);
        // Kind 0 is a valid kind, hence >= 0. The assertion ends the whole test at the first
        // mismatch, because the branches below would then check a result of the wrong sort.
        ASSERT_EQ(model.has_value(), c.Kind >= 0) << error;
        if (model) {
            EXPECT_EQ(model->Kind, c.Kind);
            EXPECT_EQ(model->Rate, c.ResolvedRate);
            // Without a catalogue node there is no catalogue name to show, so the name is the
            // kind's number as text.
            if (c.Model == "11") {
                EXPECT_EQ(model->Name, "11") << "named by its number, as the engine does";
            }
        } else {
            EXPECT_NE(error.find(c.ErrorPart), std::string::npos) << error;
        }
    }
}

TEST(FlashTarget, ModelListEndsWithTheKindsWithoutACatalogueNode) {
    const std::string list = ModelList();
    // The columns are separated by tabs: kind, device family, rate and name. Kind 9 is thus family
    // 17 at 19200.
    const size_t kd = list.find("9\t17\t19200\t(no catalogue node)\n");
    const size_t cnc = list.find("11\t48\t19200\t(no catalogue node)\n");
    // These must stop the test: npos is the largest size_t, so with the row of kind 9 missing the
    // comparison of positions below would hold for no good reason.
    ASSERT_NE(kd, std::string::npos) << list;
    ASSERT_NE(cnc, std::string::npos) << list;
    // Kind 20 is a catalogue model, and its row must come before that of kind 9 although its
    // number is higher. If its row is missing, find gives npos and the comparison fails as well.
    EXPECT_LT(list.find("20\t62\t38400\tАдаптер Тарис-Д\n"), kd) << "after the catalogue's models";
}

// The map gets a single port, which is then reached as COM33; COM34 has no port behind it. A path
// such as /dev/pts/4 is accepted without being in the map.
TEST(FlashTarget, PortByNumberThroughTheMapOrByPath) {
    TPortMap map(nullptr);
    map.Assign({{"ttyUSB0", "/dev/ttyUSB0", "", ""}});
    std::string error;
    const auto mapped = ResolvePort("COM33", map, error);
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->Path, "/dev/ttyUSB0");
    EXPECT_EQ(mapped->Number, 33);
    const auto path = ResolvePort("/dev/pts/4", map, error);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->Path, "/dev/pts/4");
    EXPECT_FALSE(ResolvePort("COM34", map, error));
    EXPECT_NE(error.find("unknown port COM34"), std::string::npos);
    // The bare node name is refused even though the map holds it: a port is given as a COM number
    // or as a path.
    EXPECT_FALSE(ResolvePort("ttyUSB0", map, error));
}

TEST(FlashScreen, ProgressTextAndPipeLinesAtMostEveryTenthWithThePortsName) {
    // 12 of 32 blocks are 37.5 %, cut to 37. 24576 bytes in 2.0 s make 12288 B/s, and the
    // remaining 40960 bytes need 3.3 s at that speed, shown as 0:03.
    EXPECT_EQ(ProgressText({.BlocksDone = 12, .BlockCount = 32, .BytesDone = 24576, .TotalBytes = 65536}, 2.0),
              "37% 12/32 blocks 24576/65536 bytes 12288 B/s 0:03 left");
    // With no time passed and nothing sent there is no speed to divide by: the rate is 0 and the
    // time left is dropped from the text.
    EXPECT_EQ(ProgressText({.BlocksDone = 0, .BlockCount = 32, .BytesDone = 0, .TotalBytes = 65536}, 0),
              "0% 0/32 blocks 0/65536 bytes 0 B/s");

    char* text = nullptr;
    size_t size = 0;
    // The stream writes to memory that it allocates itself. text and size are valid after a flush
    // or fclose, and the buffer then belongs to the caller, who frees it.
    std::FILE* out = open_memstream(&text, &size);
    {
        // The inner scope destroys the screen before its stream is closed, so nothing the screen
        // does at its end can reach a closed FILE.
        TFlashScreen screen(out, TFlashScreen::smPipe);
        screen.AddPort("COM3");
        screen.AddPort("COM4");
        // 33 reports in steps of 3.125 %, one second apart, must shrink to 11 lines. A new tenth
        // is first reached at blocks 0, 4 (12.5 %), 7, 10, 13, 16, 20, 23, 26, 29 and 32.
        for (uint32_t block = 0; block <= 32; ++block)
            screen.Progress(1, {.BlocksDone = block, .BlockCount = 32, .BytesDone = block * 2048u,
                                .TotalBytes = 65536}, 1.0 + block);
        screen.Line(0, "ok: Версия устройства успешно обновлена.");
        screen.Finish();
    }
    std::fclose(out);
    const std::string said(text, size);
    std::free(text);
    size_t lines = 0;
    // Counts the lines of the second port by their prefix. The step by one moves the search past
    // the start of the last hit, which would otherwise be found again without end.
    for (size_t at = 0; (at = said.find("COM4: ", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 11u);  // 0 %, 10 % ... 100 %
    EXPECT_NE(said.find("COM3: ok: Версия устройства успешно обновлена.\n"), std::string::npos);
    EXPECT_EQ(said.find('\x1b'), std::string::npos);  // nothing redrawn
}

// The one exit policy: what the engine's outcome, the options and a stop signal make of a port.
TEST(FlashReport, ExitPolicy) {
    // An empty Outcome stands for a port whose run gave no outcome, as when the trace cannot be
    // opened or the signal came first.
    struct TCase {
        const char* Name;
        std::optional<TRunOutcome> Outcome;
        bool Check = false;
        bool NeedsUpdate = false;
        bool Interrupted = false;
        bool Usage = false;
        int Code;
        std::string Word;
    };
    // A signal yields 130 where nothing was written or no run took place; a confirmed image stays
    // 0 and a failure such as no answer keeps its own code. With --check, "not written" splits in
    // two: 0 if an update is needed and 6 if the device is up to date.
    const TCase cases[] = {
        {.Name = "written", .Outcome = roWritten, .Code = 0, .Word = "written"},
        {.Name = "signal after the device confirmed", .Outcome = roWritten, .Interrupted = true,
         .Code = 0, .Word = "written"},
        {.Name = "check, update needed", .Outcome = roNotWritten, .Check = true, .NeedsUpdate = true,
         .Code = 0, .Word = "needs update"},
        {.Name = "check, up to date", .Outcome = roNotWritten, .Check = true, .Code = 6,
         .Word = "not written"},
        {.Name = "trace cannot be opened", .Outcome = {}, .Usage = true, .Code = 1, .Word = "usage"},
        {.Name = "file refused", .Outcome = roFileRefused, .Code = 2, .Word = "file refused"},
        {.Name = "port failed", .Outcome = roPortFailed, .Code = 3, .Word = "port failed"},
        {.Name = "no answer", .Outcome = roNoAnswer, .Code = 4, .Word = "no answer"},
        {.Name = "wrong device", .Outcome = roWrongDevice, .Code = 5, .Word = "wrong device"},
        {.Name = "not written", .Outcome = roNotWritten, .NeedsUpdate = true, .Code = 6,
         .Word = "not written"},
        {.Name = "write failed", .Outcome = roWriteFailed, .Code = 7, .Word = "write failed"},
        {.Name = "stopped while writing", .Outcome = roInterrupted, .Code = 130, .Word = "interrupted"},
        {.Name = "signal at the decision", .Outcome = roNotWritten, .NeedsUpdate = true,
         .Interrupted = true, .Code = 130, .Word = "interrupted"},
        {.Name = "signal before the run", .Outcome = {}, .Interrupted = true, .Code = 130,
         .Word = "interrupted"},
        {.Name = "signal after a failure", .Outcome = roNoAnswer, .Interrupted = true, .Code = 4,
         .Word = "no answer"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFlashResult r;
        r.Outcome = c.Outcome;
        r.Job.Check = c.Check;
        // The decision is filled in for roNotWritten alone, so the other outcomes must get their
        // status without one.
        if (c.Outcome == roNotWritten) r.Decision = TUpdateDecision{"1.05", "1.07", c.NeedsUpdate, true};
        r.Interrupted = c.Interrupted;
        r.Usage = c.Usage;
        const TExitStatus status = ExitStatusOf(r);
        EXPECT_EQ(status.Code, c.Code);
        EXPECT_EQ(status.Word, c.Word);
    }
}

// Builds the result of a port that has ended. Code and word come from ExitStatusOf, so the tests
// of several ports rest on the same policy as the table above instead of on numbers typed in
// again. With the defaults, roNotWritten becomes 6.
TFlashResult Ended(std::optional<TRunOutcome> outcome, bool check = false, bool needsUpdate = false) {
    TFlashResult r;
    r.Outcome = outcome;
    r.Job.Check = check;
    r.Decision = TUpdateDecision{"1.05", "1.07", needsUpdate, true};
    const TExitStatus status = ExitStatusOf(r);
    r.ExitCode = status.Code;
    r.Word = status.Word;
    return r;
}

// Several ports: a failure is never hidden behind a port that wrote nothing.
TEST(FlashReport, SeveralPortsAFailureWinsOverNothingWritten) {
    struct TCase {
        const char* Name;
        std::vector<std::optional<TRunOutcome>> Outcomes;
        int Overall;
        int Station;
    };
    // The overall code is not simply the largest: 6 for nothing written gives way to a failure
    // with a lower code, so 6 and 3 make 3. Among failures the larger wins, 3 and 7 make 7. The
    // station does not count a 6 at all: written and up to date together are 0 there.
    const TCase cases[] = {
        {"all written", {roWritten, roWritten}, 0, 0},
        {"one up to date", {roWritten, roNotWritten}, 6, 0},
        {"up to date and a missing port", {roNotWritten, roPortFailed}, 3, 3},
        {"up to date and no answer", {roNoAnswer, roNotWritten, roWritten}, 4, 4},
        {"up to date and wrong device", {roNotWritten, roWrongDevice}, 5, 5},
        {"failures: the largest", {roPortFailed, roWriteFailed, roNotWritten}, 7, 7},
        {"interrupted", {roInterrupted, roNoAnswer}, 130, 130},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<TFlashResult> results;
        for (const auto& outcome : c.Outcomes) results.push_back(Ended(outcome));
        EXPECT_EQ(OverallExitCode(results), c.Overall);
        EXPECT_EQ(StationExitCode(results), c.Station);
    }
}

// Station mode: only a device the image was written to is updated; a checked one is skipped
// and its line says what the check found.
TEST(FlashReport, StationTallyAndResultLine) {
    // All three roNotWritten results count as skipped, the check that found an update needed
    // included, although its own exit code is 0. The exit code of the station comes from the port
    // without an answer.
    const std::vector<TFlashResult> results = {
        Ended(roWritten), Ended(roNoAnswer), Ended(roNotWritten),
        Ended(roNotWritten, true, true), Ended(roNotWritten, true, false)};
    EXPECT_EQ(StationTally(results), "updated 1, failed 1, skipped 3");
    EXPECT_EQ(StationExitCode(results), 4);
    // rfind with position 0 tries the start of the string alone, so a result of 0 means that the
    // line begins with this text.
    EXPECT_EQ(FlashResultLine(results[3]).rfind("result: needs update (0), device 1.05", 0), 0u)
        << FlashResultLine(results[3]);
    EXPECT_EQ(FlashResultLine(results[0]).rfind("result: written (0)", 0), 0u);
}

}  // namespace
}  // namespace kv
