// kalvera-flash as a process against kalvera-devsim on pseudo-terminals, in real time: one exit
// status per kind of outcome a device or a file can cause, --check, --json, the protocol trace
// beside what the simulator received, SIGINT, and several ports at once.
#include "app/engine/FirmwareFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FlashProgram.h"
#include "tests/support/TempDir.h"
#include "tools/devsim/sim/posix/DevsimProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

namespace kv::test {
namespace {

using TArgs = std::vector<std::string>;

const char* const cUpdated = "ok: Версия устройства успешно обновлена.";
const TArgs cFamily40 = {"--adapter", "Varkon+", "--family", "40"};  // kind 19, 115200
const TArgs cFamily6 = {"--adapter", "Varkon2", "--family", "6"};    // kind 0, rate switch
const TArgs cFamily6Direct = {"--adapter", "Varkon+", "--family", "6"};  // kind 0, no switch

TArgs With(TArgs args, const TArgs& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> data(n);
    for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(i * 7 + (i >> 8) + 1);
    return data;
}

// A firmware file of version 1.07 (the simulated device reports 1.05).
std::string ImageFile(const TTempDir& dir, size_t size = 5000, bool badChecksum = false) {
    std::vector<uint8_t> file = BuildImageFile(MakeFirmwareHeader(0, 1, 7), Pattern(size));
    if (badChecksum) file.back() ^= 0xFF;
    return dir.Write(badChecksum ? "bad.dat" : "image.dat", file);
}

std::unique_ptr<TDevsimProcess> StartSim(const TArgs& options, const std::string& expect) {
    auto sim = std::make_unique<TDevsimProcess>();
    TArgs all = options;
    all.insert(all.end(), {"--timeout", "60"});
    if (!expect.empty()) all.insert(all.end(), {"--expect", expect});
    std::string error;
    EXPECT_TRUE(sim->Start(DevsimProgram(), all, error)) << error;
    return sim;
}

struct TFlashRun {
    int Exit = -1;
    std::string Out, Err;
};

TFlashRun Flash(const TArgs& args, int waitMs = 30000) {
    TChildProcess flash;
    TArgs all = {FlashProgram()};
    all.insert(all.end(), args.begin(), args.end());
    std::string error;
    EXPECT_TRUE(flash.Start(all, error)) << error;
    TFlashRun run;
    run.Exit = flash.Wait(waitMs);
    run.Out = flash.Out();
    run.Err = flash.Err();
    return run;
}

// Bytes from and to the host as the simulator counted them.
std::pair<uint64_t, uint64_t> SimLineBytes(const TDevsimProcess& sim) {
    unsigned long long from = 0, to = 0;
    double ignored = 0;
    std::sscanf(sim.ReportValue("line").c_str(), "%lf ms from the host (%llu bytes), %lf ms to the host (%llu",
                &ignored, &from, &ignored, &to);
    return {from, to};
}

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

// Bytes in the trace's lines of one direction ('>' sent, '<' received).
uint64_t TraceBytes(const std::vector<std::string>& lines, char direction) {
    uint64_t bytes = 0;
    for (const std::string& line : lines) {
        if (line.size() < 8 || line[7] != direction) continue;
        std::istringstream words(line);
        std::string word;
        for (int skip = 0; skip < 4; ++skip) words >> word;  // time, direction, rate, state
        while (words >> word) ++bytes;
    }
    return bytes;
}

std::string LastSent(const std::vector<std::string>& lines) {
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->size() > 8 && (*it)[7] == '>') return it->substr(it->rfind(' ') + 1);
    return "";
}

struct TOutcomeCase {
    const char* Name;
    TArgs SimOptions;  // empty: no simulator, the port is a path that does not exist
    TArgs FlashOptions;
    bool BadFile;
    int Exit;
    std::string ErrPart;
};

class FlashOutcome : public ::testing::TestWithParam<TOutcomeCase> {};

TEST_P(FlashOutcome, ExitStatusAndTheLineThatSaysWhy) {
    const TOutcomeCase& c = GetParam();
    TTempDir dir;
    const std::string file = ImageFile(dir, 5000, c.BadFile);
    std::unique_ptr<TDevsimProcess> sim;
    std::string port = dir.File("no-such-tty");
    if (!c.SimOptions.empty()) {
        sim = StartSim(c.SimOptions, c.Exit == 0 ? file : "");
        port = sim->SlavePath();
    }
    TArgs args = {"--port", port, "--model", "19", "--file", file};
    args.insert(args.end(), c.FlashOptions.begin(), c.FlashOptions.end());
    const TFlashRun run = Flash(args);
    EXPECT_EQ(run.Exit, c.Exit) << run.Err;
    EXPECT_NE(run.Err.find(c.ErrPart), std::string::npos) << run.Err;
    if (sim && c.Exit == 0) {
        EXPECT_EQ(sim->Finish(10000), 0) << sim->Output();
        EXPECT_EQ(sim->ReportValue("result"), "image equals the file's data") << sim->Output();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, FlashOutcome,
    ::testing::Values(
        TOutcomeCase{"Written", cFamily40, {"--yes"}, false, 0, cUpdated},
        TOutcomeCase{"FileRefused", cFamily40, {"--yes"}, true, 2,
                     "error: Ошибка контрольной суммы файла."},
        TOutcomeCase{"PortMissing", {}, {"--yes"}, false, 3, "error: Порт не открыт"},
        TOutcomeCase{"NoAnswer", With(cFamily40, {"--fault", "silent:0"}), {"--yes"}, false, 4,
                     "error: Устройство не отвечает на запросы."},
        TOutcomeCase{"WrongDevice", With(cFamily40, {"--family-byte", "41"}), {"--yes"}, false, 5,
                     "error: Устройство не \"Тарис - А1\""},
        TOutcomeCase{"NoUpdateNeeded", With(cFamily40, {"--version", "1.07"}), {"--yes"}, false, 6,
                     "needs no update: skip"},
        TOutcomeCase{"NoYesAndNoTerminal", cFamily40, {}, false, 6, "needs update: skip: no --yes"},
        TOutcomeCase{"BlockRefused", With(cFamily40, {"--fault", "refuse:1"}), {"--yes"}, false, 7,
                     "error: "}),
    [](const ::testing::TestParamInfo<TOutcomeCase>& info) { return std::string(info.param.Name); });

// Every way a family is reached, the directly attached ones and the kinds without a catalogue
// node included: --check identifies and writes nothing, --yes writes the whole image.
TEST(Flash, CheckAndUpdateOnEveryFamily) {
    struct TCase {
        const char* Name;
        TArgs Sim;
        TArgs Model;  // --model and, where the model offers a choice, --rate
    };
    const TArgs at19200 = {"--rate", "19200"};
    // A directly attached device announces itself a while after the port opens; the port's
    // own opening, slow on a loaded machine, would discard an early announcement. The flasher
    // waits 5 s for it.
    const TArgs lateAnnouncement = {"--announce-delay", "2000"};
    const TCase cases[] = {
        {"family 6, rate switch", {"--adapter", "Varkon2", "--family", "6"}, With({"--model", "0"}, at19200)},
        {"family 10, reopened at the rate", {"--adapter", "Varkon3", "--family", "10"},
         With({"--model", "2"}, at19200)},
        {"family 40, packets", {"--adapter", "Varkon+", "--family", "40"}, {"--model", "19"}},
        {"family 62, packets", {"--adapter", "Varkon+", "--family", "62"}, {"--model", "20"}},
        {"KD 17, direct, no catalogue node", With({"--adapter", "none", "--family", "17"}, lateAnnouncement),
         {"--model", "9"}},
        {"CNC 48, direct, no catalogue node", With({"--adapter", "none", "--family", "48"}, lateAnnouncement),
         {"--model", "11"}},
        {"CSM 53, direct", With({"--adapter", "none", "--family", "53"}, lateAnnouncement), {"--model", "13"}},
    };
    TTempDir dir;
    const std::string file = ImageFile(dir, 2048);  // whole blocks for every family
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto checked = StartSim(c.Sim, "");
        const TFlashRun check = Flash(With({"--port", checked->SlavePath(), "--file", file, "--check"}, c.Model));
        EXPECT_EQ(check.Exit, 0) << check.Err;
        EXPECT_EQ(check.Out, "device 1.05, file 1.07: needs update\n") << check.Err;
        checked->Finish(500);
        EXPECT_EQ(checked->ReportValue("blocks"), "0") << checked->Output();

        auto written = StartSim(c.Sim, file);
        const TFlashRun update = Flash(With({"--port", written->SlavePath(), "--file", file, "--yes"}, c.Model));
        EXPECT_EQ(update.Exit, 0) << update.Err;
        EXPECT_EQ(written->Finish(10000), 0) << written->Output();
        EXPECT_EQ(written->ReportValue("result"), "image equals the file's data") << written->Output();
    }
}

// On a terminal without --yes the decision is asked; "y" writes.
TEST(Flash, OnATerminalTheDecisionIsAskedAndYesWrites) {
    TTempDir dir;
    const std::string file = ImageFile(dir);
    auto sim = StartSim(cFamily40, file);
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const std::string program = FlashProgram();
        execl(program.c_str(), program.c_str(), "--port", sim->SlavePath().c_str(), "--model", "19",
              "--file", file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string screen;
    bool answered = false;
    for (;;) {
        pollfd wait{terminal, POLLIN, 0};
        if (poll(&wait, 1, 30000) <= 0) break;
        char buffer[512];
        const ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n <= 0) break;  // the program has ended
        screen.append(buffer, static_cast<size_t>(n));
        if (!answered && screen.find("device 1.05, file 1.07: needs update: write the update? [y/N] ") != std::string::npos) {
            answered = true;
            ASSERT_EQ(write(terminal, "y\n", 2), 2);
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(terminal);
    EXPECT_TRUE(answered) << screen;
    EXPECT_EQ(WEXITSTATUS(status), 0) << screen;
    EXPECT_NE(screen.find("\x1b["), std::string::npos);  // redrawn in place
    EXPECT_NE(screen.find(cUpdated), std::string::npos) << screen;
    EXPECT_EQ(sim->Finish(10000), 0) << sim->Output();
}

TEST(Flash, CheckIdentifiesPrintsTheDecisionAndWritesNothing) {
    TTempDir dir;
    const std::string file = ImageFile(dir);
    auto sim = StartSim(cFamily40, "");
    const TFlashRun run = Flash({"--port", sim->SlavePath(), "--model", "Тарис - А1", "--file", file, "--check"});
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Out, "device 1.05, file 1.07: needs update\n");
    sim->Finish(500);
    EXPECT_EQ(sim->ReportValue("blocks"), "0") << sim->Output();
}

TEST(Flash, JsonReportsTheRunAndTheTraceHoldsWhatTheSimulatorReceived) {
    TTempDir dir;
    const std::string file = ImageFile(dir);
    const std::string trace = dir.File("trace.txt");
    auto sim = StartSim(cFamily40, file);
    const TFlashRun run = Flash({"--port", sim->SlavePath(), "--model", "19", "--file", file, "--yes",
                                 "--json", "--trace", trace});
    ASSERT_EQ(run.Exit, 0) << run.Err;
    ASSERT_EQ(sim->Finish(10000), 0) << sim->Output();

    const nlohmann::json j = nlohmann::json::parse(run.Out);
    EXPECT_EQ(j["port"], sim->SlavePath());
    EXPECT_EQ(j["device_path"], sim->SlavePath());
    EXPECT_EQ(j["model"], "Тарис - А1");
    EXPECT_EQ(j["kind"], 19);
    EXPECT_EQ(j["family"], 40);
    EXPECT_EQ(j["device_version"], "1.05");
    EXPECT_EQ(j["file_version"], "1.07");
    EXPECT_EQ(j["needs_update"], true);
    EXPECT_EQ(j["decision"], "write");
    EXPECT_EQ(j["blocks_written"], 3);
    EXPECT_EQ(j["blocks_total"], 3);
    EXPECT_EQ(j["bytes_written"], 5000);
    EXPECT_GT(j["seconds"].get<double>(), 0);
    EXPECT_GT(j["bytes_per_second"].get<double>(), 0);
    EXPECT_EQ(j["box"]["kind"], "ok");
    EXPECT_EQ(j["box"]["text"], "Версия устройства успешно обновлена.");
    EXPECT_EQ(j["exit_code"], 0);
    EXPECT_EQ(j["low_latency"], "refused");  // a pseudo-terminal has no such flag

    const std::vector<std::string> lines = Lines(trace);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                  return line.find(" low latency asked: refused, error ") != std::string::npos;
              }), 1);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.ends_with(" open " + sim->SlavePath() + " 115200");
    }));
    const auto [fromHost, toHost] = SimLineBytes(*sim);
    EXPECT_EQ(TraceBytes(lines, '>'), fromHost) << sim->Output();
    EXPECT_EQ(TraceBytes(lines, '<'), toHost) << sim->Output();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.ends_with(" box ok Версия устройства успешно обновлена.");
    }));
}

// Waits until every trace names the state.
bool TracesReach(TChildProcess& flash, const std::vector<std::string>& traces, const std::string& state) {
    return flash.WaitFor(
        [&] {
            for (const std::string& trace : traces) {
                bool seen = false;
                for (const std::string& line : Lines(trace)) seen |= line.ends_with("state " + state);
                if (!seen) return false;
            }
            return true;
        },
        20000);
}

TEST(Flash, SigintAtTheIdentificationSignsOffEveryPortAndExits130) {
    TTempDir dir;
    const std::string file = ImageFile(dir, 600);
    // The identification comes late, so the signal finds each run waiting for it.
    const TArgs slow = With(cFamily6, {"--fault", "slow:1500:3"});
    std::vector<std::unique_ptr<TDevsimProcess>> sims;
    TArgs args = {FlashProgram(), "--model", "0", "--rate", "38400", "--file", file, "--yes",
                  "--trace", dir.File("trace")};
    std::vector<std::string> traces;
    for (int i = 0; i < 2; ++i) {
        sims.push_back(StartSim(slow, ""));
        args.insert(args.end(), {"--port", sims.back()->SlavePath()});
        std::string name = sims.back()->SlavePath().substr(5);  // "pts/3" -> "pts_3"
        std::replace(name.begin(), name.end(), '/', '_');
        traces.push_back(dir.File("trace." + name));
    }
    TChildProcess flash;
    std::string error;
    ASSERT_TRUE(flash.Start(args, error)) << error;
    ASSERT_TRUE(TracesReach(flash, traces, "usIdentify")) << flash.Err();
    flash.Signal(SIGINT);
    EXPECT_EQ(flash.Wait(20000), 130) << flash.Err();
    EXPECT_NE(flash.Err().find("interrupted"), std::string::npos) << flash.Err();
    for (size_t i = 0; i < sims.size(); ++i) {
        SCOPED_TRACE(traces[i]);
        sims[i]->Finish(500);
        const std::vector<std::string> lines = Lines(traces[i]);
        EXPECT_EQ(LastSent(lines), "57");  // the sign-off went out last
        EXPECT_EQ(sims[i]->ReportValue("sign-offs"), "1") << sims[i]->Output();
        EXPECT_EQ(TraceBytes(lines, '>'), SimLineBytes(*sims[i]).first) << sims[i]->Output();
        EXPECT_EQ(sims[i]->ReportValue("blocks"), "0");
    }
}

// Blocks the trace shows sent.
size_t BlocksSent(const std::string& trace) {
    size_t blocks = 0;
    for (const std::string& line : Lines(trace))
        blocks += line.find("> 38400 usWriteBlock") != std::string::npos ? 1 : 0;
    return blocks;
}

// Each stop signal at each step of the road with the rate switch (the rate accepted, the device
// type, the identification, early and late in the write): the simulator hears the sign-off or
// the reset last, and the flasher exits 130.
TEST(Flash, EveryStopSignalAtEveryStepLeavesTheSignOffAtTheDevice) {
    TTempDir dir;
    const std::string file = ImageFile(dir, 12 * 256);
    struct TPoint {
        const char* State;
        size_t Blocks;  // in usWriteBlock: stop once this many blocks went out
    };
    const TPoint points[] = {{"usDeviceType", 0}, {"usIdentify", 0}, {"usWriteBlock", 1},
                             {"usWriteBlock", 4}, {"usWriteBlock", 9}};
    int stops = 0;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        for (const TPoint& point : points) {
            SCOPED_TRACE(std::string(strsignal(signal)) + " in " + point.State + " after " +
                         std::to_string(point.Blocks) + " blocks");
            auto sim = StartSim(cFamily6, "");
            const std::string trace = dir.File("trace" + std::to_string(++stops));
            TChildProcess flash;
            std::string error;
            ASSERT_TRUE(flash.Start({FlashProgram(), "--port", sim->SlavePath(), "--model", "0", "--rate",
                                     "38400", "--file", file, "--yes", "--trace", trace}, error)) << error;
            ASSERT_TRUE(TracesReach(flash, {trace}, point.State)) << flash.Err();
            ASSERT_TRUE(flash.WaitFor([&] { return BlocksSent(trace) >= point.Blocks; }, 20000)) << flash.Err();
            flash.Signal(signal);
            EXPECT_EQ(flash.Wait(20000), 130) << flash.Err();
            sim->Finish(500);
            EXPECT_EQ(LastSent(Lines(trace)), "57") << flash.Err();
            EXPECT_NE(sim->ReportValue("sign-offs"), "0") << sim->Output();
            EXPECT_EQ(TraceBytes(Lines(trace), '>'), SimLineBytes(*sim).first) << sim->Output();
        }
    }
    std::cout << "stops tried: " << stops << "\n";
}

// A signal during the sign-off that follows the device's confirmation: the image is there, so
// the run counts as written.
TEST(Flash, SigintAfterTheDeviceConfirmedTheImageExitsZero) {
    TTempDir dir;
    const std::string file = ImageFile(dir, 2 * 256);
    // Wake 0, identification 1, blocks 2 and 3, end of write 4: the sign-off's reply (5) is late.
    auto sim = StartSim(With(cFamily6Direct, {"--fault", "slow:5000:5"}), file);
    TChildProcess flash;
    std::string error;
    ASSERT_TRUE(flash.Start({FlashProgram(), "--port", sim->SlavePath(), "--model", "0", "--file",
                             file, "--yes"}, error)) << error;
    ASSERT_TRUE(flash.WaitFor([&] { return flash.Err().find(cUpdated) != std::string::npos; }, 20000))
        << flash.Err();
    flash.Signal(SIGINT);
    EXPECT_EQ(flash.Wait(20000), 0) << flash.Err();
    EXPECT_EQ(sim->Finish(10000), 0) << sim->Output();
}

TEST(Flash, SeveralPortsAtOnceEachImageWrittenAndFailuresKeptToTheirPorts) {
    TTempDir dir;
    const std::string file = ImageFile(dir, 9000);
    // The second device never answers; the fourth one's adapter is pulled after the second block.
    const std::vector<TArgs> simOptions = {cFamily40, With(cFamily40, {"--fault", "silent:0"}), cFamily40,
                                           With(cFamily40, {"--fault", "vanish:3"}), cFamily40};
    const std::vector<int> codes = {0, 4, 0, 3, 0};
    std::vector<std::unique_ptr<TDevsimProcess>> sims;
    TArgs args = {"--model", "19", "--file", file, "--yes", "--json"};
    for (size_t i = 0; i < simOptions.size(); ++i) {
        sims.push_back(StartSim(simOptions[i], codes[i] == 0 ? file : ""));
        args.insert(args.end(), {"--port", sims.back()->SlavePath()});
    }
    const TFlashRun run = Flash(args);
    EXPECT_EQ(run.Exit, 4) << run.Err;
    const nlohmann::json j = nlohmann::json::parse(run.Out);
    ASSERT_EQ(j["ports"].size(), sims.size());
    EXPECT_EQ(j["exit_code"], 4);
    for (size_t i = 0; i < sims.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(j["ports"][i]["port"], sims[i]->SlavePath());
        EXPECT_EQ(j["ports"][i]["exit_code"], codes[i]);
        if (codes[i] != 0) continue;
        EXPECT_EQ(sims[i]->Finish(10000), 0) << sims[i]->Output();
        EXPECT_EQ(sims[i]->ReportValue("result"), "image equals the file's data");
    }
    // Every event line names its port; none is cut into by another.
    std::istringstream lines(run.Err);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.rfind("/dev/", 0), 0u) << line;
}

// The table row that starts with `first`, its other columns but the last (seconds) joined by
// one space.
std::string ColumnsAfter(const std::string& table, const std::string& first) {
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> row{std::istream_iterator<std::string>(words), {}};
        if (row.size() < 3 || row.front() != first) continue;
        std::string joined;
        for (std::size_t i = 1; i + 1 < row.size(); ++i) joined += (i > 1 ? " " : "") + row[i];
        return joined;
    }
    return "(no row)";
}

TEST(Flash, SeveralPortsSummaryTableWithoutJson) {
    TTempDir dir;
    const std::string file = ImageFile(dir);
    auto a = StartSim(cFamily40, file);
    auto b = StartSim(With(cFamily40, {"--version", "1.07"}), "");
    const TFlashRun run = Flash({"--ports", a->SlavePath() + "," + b->SlavePath(), "--model", "19",
                                 "--file", file, "--yes", "--quiet"});
    EXPECT_EQ(run.Exit, 6) << run.Err;
    EXPECT_NE(run.Out.find("port"), std::string::npos) << run.Out;
    // The port column is as wide as the longest path: /dev/pts/9 and /dev/pts/10 pad apart.
    EXPECT_EQ(ColumnsAfter(run.Out, a->SlavePath()), "1.05 0 written") << run.Out;
    EXPECT_EQ(ColumnsAfter(run.Out, b->SlavePath()), "1.07 6 not written") << run.Out;
    EXPECT_EQ(run.Err.find("% "), std::string::npos) << run.Err;  // quiet: no progress
}

TEST(Flash, UsageErrorsExitOneAndHelpMatchesTheReadme) {
    EXPECT_EQ(Flash({"--frobnicate"}).Exit, 1);
    EXPECT_EQ(Flash({"--port", "COM200", "--model", "19", "--file", "x.dat"}).Exit, 1);
    const TFlashRun rate = Flash({"--port", "/dev/null", "--model", "19", "--file", "x.dat", "--rate", "9600"});
    EXPECT_EQ(rate.Exit, 1);
    EXPECT_NE(rate.Err.find("offered: 38400"), std::string::npos) << rate.Err;

    const TFlashRun help = Flash({"--help"});
    EXPECT_EQ(help.Exit, 0);
    const char* source = std::getenv("KV_SOURCE_DIR");
    std::ifstream readme(std::string(source ? source : ".") + "/README.md");
    const std::string text{std::istreambuf_iterator<char>(readme), {}};
    // The README shows the help text whole, in its integrators' section.
    EXPECT_NE(text.find(help.Out), std::string::npos) << help.Out;
}

}  // namespace
}  // namespace kv::test
