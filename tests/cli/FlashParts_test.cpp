// The flasher's parts that need no device: options, what they resolve to, the progress lines
// and the exit status of several ports.
#include "app/cli/FlashOptions.h"
#include "app/cli/FlashReport.h"
#include "app/cli/FlashScreen.h"
#include "app/cli/FlashTarget.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace kv {
namespace {

using TArgs = std::vector<std::string>;

const TArgs cRun = {"--port", "/dev/ttyUSB0", "--model", "19", "--file", "a.dat"};

TArgs With(TArgs args, const TArgs& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

struct TOptionsCase {
    const char* Name;
    TArgs Args;
    TFlashAction Action;
    std::string ErrorPart;  // part of the error, for faUsageError
    std::vector<std::string> Ports;
};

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
        if (c.Action == faUsageError) {
            EXPECT_NE(o.Error.find(c.ErrorPart), std::string::npos) << o.Error;
        }
        if (c.Action == faRun) {
            EXPECT_EQ(o.Ports, c.Ports);
        }
    }
    const TFlashOptions o = ParseFlashOptions(With(cRun, {"--rate", "38400", "--yes", "--json",
                                                          "--quiet", "--trace", "t.txt", "--force"}));
    EXPECT_EQ(o.Rate, 38400u);
    EXPECT_TRUE(o.Yes && o.Json && o.Quiet && o.Force && !o.Check);
    EXPECT_EQ(o.Trace, "t.txt");
    const TFlashOptions station = ParseFlashOptions({"--watch", "--only", "usb-*", "--model", "19",
                                                     "--file", "a.dat", "--yes"});
    EXPECT_EQ(station.Action, faRun) << station.Error;
    EXPECT_TRUE(station.Watch);
    EXPECT_EQ(station.WatchFolder, "");
    EXPECT_EQ(station.Only, "usb-*");
    EXPECT_EQ(ParseFlashOptions({"--watch", "/dev/serial/by-id", "--model", "19", "--file", "a.dat",
                                 "--check"}).WatchFolder, "/dev/serial/by-id");
}

struct TModelCase {
    const char* Name;
    std::string Model;
    std::optional<uint32_t> Rate;
    int Kind;  // -1: refused
    uint32_t ResolvedRate;
    std::string ErrorPart;
};

TEST(FlashTarget, ModelByCatalogueNameOrKindAndOnlyTheRatesTheWindowOffers) {
    const TModelCase cases[] = {
        {"ByName", "Тарис-ИС-1", {}, 0, 2400, ""},
        {"ByKind", "0", {}, 0, 2400, ""},
        {"OfferedRate", "0", 9600, 0, 9600, ""},
        {"FixedRateKind", "19", {}, 19, 38400, ""},
        {"FixedRateKindGivenItsRate", "19", 38400, 19, 38400, ""},
        {"FixedRateKindOtherRate", "19", 9600, -1, 0, "offered: 38400"},
        {"RateNotInTheList", "0", 115200, -1, 0, "offered: 2400, 4800, 9600, 19200, 38400"},
        {"KindWithoutACatalogueModel", "11", {}, -1, 0, "unknown model"},
        {"CategoryName", "УОП", {}, -1, 0, "unknown model"},
        {"NoSuchName", "Тарис", {}, -1, 0, "unknown model"},
    };

    for (const TModelCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string error;
        const auto model = ResolveModel(c.Model, c.Rate, error);
        ASSERT_EQ(model.has_value(), c.Kind >= 0) << error;
        if (model) {
            EXPECT_EQ(model->Kind, c.Kind);
            EXPECT_EQ(model->Rate, c.ResolvedRate);
        } else {
            EXPECT_NE(error.find(c.ErrorPart), std::string::npos) << error;
        }
    }
}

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
    EXPECT_FALSE(ResolvePort("ttyUSB0", map, error));
}

TEST(FlashScreen, ProgressTextAndPipeLinesAtMostEveryTenthWithThePortsName) {
    EXPECT_EQ(ProgressText({.BlocksDone = 12, .BlockCount = 32, .BytesDone = 24576, .TotalBytes = 65536}, 2.0),
              "37% 12/32 blocks 24576/65536 bytes 12288 B/s 0:03 left");
    EXPECT_EQ(ProgressText({.BlocksDone = 0, .BlockCount = 32, .BytesDone = 0, .TotalBytes = 65536}, 0),
              "0% 0/32 blocks 0/65536 bytes 0 B/s");

    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    {
        TFlashScreen screen(out, TFlashScreen::smPipe);
        screen.AddPort("COM3");
        screen.AddPort("COM4");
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
    for (size_t at = 0; (at = said.find("COM4: ", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 11u);  // 0 %, 10 % ... 100 %
    EXPECT_NE(said.find("COM3: ok: Версия устройства успешно обновлена.\n"), std::string::npos);
    EXPECT_EQ(said.find('\x1b'), std::string::npos);  // nothing redrawn
}

TEST(FlashReport, SeveralPortsExitWithTheLargestCodeAStationWithTheLargestFailure) {
    std::vector<TFlashResult> results(4);
    EXPECT_EQ(OverallExitCode(results), 0);
    EXPECT_EQ(StationExitCode(results), 0);
    results[0].ExitCode = 4;
    results[2].ExitCode = 6;
    EXPECT_EQ(OverallExitCode(results), 6);
    EXPECT_EQ(StationExitCode(results), 4);  // needing no update is no failure
    EXPECT_EQ(StationTally(results), "updated 2, failed 1, skipped 1");
    results[1].ExitCode = 130;
    EXPECT_EQ(OverallExitCode(results), 130);
    EXPECT_EQ(StationExitCode(results), 130);
}

}  // namespace
}  // namespace kv
