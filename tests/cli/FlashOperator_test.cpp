// kalvera-flash as a process, when its operator or the system does what a script or a desk may
// do: the terminal goes away or the reader of its output does, a name carries control
// characters, two paths lead to one device, the trace is asked into a FIFO.
#include "app/engine/FirmwareFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeSerialTree.h"
#include "tests/support/FlashProgram.h"
#include "tests/support/TempDir.h"
#include "tools/devsim/sim/posix/DevsimProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace kv::test {
namespace {

using TArgs = std::vector<std::string>;

std::string ImageFile(const TTempDir& dir) {
    std::vector<uint8_t> data(600);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
    return dir.Write("image.dat", BuildImageFile(MakeFirmwareHeader(0, 1, 7), data));
}

std::vector<std::string> Lines(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string FileText(const std::string& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), {}};
}

// The byte of the last line the trace says was sent.
std::string LastSent(const std::string& trace) {
    const std::vector<std::string> lines = Lines(FileText(trace));
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->size() > 8 && (*it)[7] == '>') return it->substr(it->rfind(' ') + 1);
    return "";
}

struct TGoneCase {
    const char* Name;
    std::function<void(TChildProcess&)> Leave;
    bool JsonReadable;
};

// Each way waits until the device is being identified (it answers late), then goes away; the
// run must sign off as closing the window does, and end with 130 and its report.
TEST(FlashOperator, TheTerminalOrTheOutputsReaderGoneSignsOffAndEndsOrderly) {
    const TGoneCase cases[] = {
        {.Name = "SIGHUP", .Leave = [](TChildProcess& p) { p.Signal(SIGHUP); }, .JsonReadable = true},
        {.Name = "standard error closed", .Leave = [](TChildProcess& p) { p.CloseOutput(1); }, .JsonReadable = true},
        {.Name = "standard output closed", .Leave = [](TChildProcess& p) { p.CloseOutput(0); }, .JsonReadable = false},
    };
    for (const TGoneCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string file = ImageFile(dir);
        const std::string trace = dir.File("trace");
        TDevsimProcess sim;
        std::string error;
        ASSERT_TRUE(sim.Start(DevsimProgram(), {"--adapter", "Varkon2", "--family", "6", "--fault",
                                                "slow:1500:3", "--timeout", "60"}, error)) << error;
        TChildProcess flash;
        ASSERT_TRUE(flash.Start({FlashProgram(), "--port", sim.SlavePath(), "--model", "0", "--rate",
                                 "38400", "--file", file, "--yes", "--json", "--trace", trace}, error))
            << error;
        ASSERT_TRUE(flash.WaitFor([&] { return FileText(trace).find("state usIdentify") != std::string::npos; },
                                  20000)) << flash.Err();
        c.Leave(flash);
        EXPECT_EQ(flash.Wait(20000), 130) << flash.Err();
        sim.Finish(500);
        EXPECT_EQ(LastSent(trace), "57");  // the sign-off went out last
        EXPECT_EQ(sim.ReportValue("sign-offs"), "1") << sim.Output();
        if (c.JsonReadable) {
            EXPECT_EQ(nlohmann::json::parse(flash.Out())["exit_code"], 130) << flash.Out();
        }
    }
}

// Every line on standard error starts with its port's name, escaped; the JSON keeps the names
// as they are.
TEST(FlashOperator, EachBoxIsOneLineAndNamesCannotBreakLinesOrDriveTheTerminal) {
    TTempDir dir;
    const std::string file = ImageFile(dir);
    const std::string odd = dir.File("no\nsuch\x1b[31m");
    const std::string missing = dir.File("missing");
    TChildProcess flash;
    std::string error;
    ASSERT_TRUE(flash.Start({FlashProgram(), "--port", odd, "--port", missing, "--model", "19",
                             "--file", file, "--yes", "--json"}, error)) << error;
    EXPECT_EQ(flash.Wait(30000), 3) << flash.Err();
    const std::string shown = dir.File("no\\nsuch\\x1b[31m");
    EXPECT_EQ(flash.Err().find('\r'), std::string::npos) << flash.Err();
    EXPECT_EQ(flash.Err().find('\x1b'), std::string::npos) << flash.Err();
    size_t boxes = 0;
    for (const std::string& line : Lines(flash.Err())) {
        EXPECT_TRUE(line.starts_with(shown + ": ") || line.starts_with(missing + ": ")) << line;
        boxes += line.find(": error: Порт не открыт") != std::string::npos;
    }
    EXPECT_EQ(boxes, 2u) << flash.Err();
    const nlohmann::json j = nlohmann::json::parse(flash.Out());
    EXPECT_EQ(j["ports"][0]["port"], odd);
    EXPECT_NE(j["ports"][0]["box"]["text"].get<std::string>().find("\r\n"), std::string::npos);
}

TEST(FlashOperator, OneDeviceThroughTwoPathsIsAUsageError) {
    TTempDir dir;
    TPty pty;
    ASSERT_FALSE(pty.Path.empty());
    const std::string link = dir.File("adapter");
    std::filesystem::create_symlink(pty.Path, link);
    TChildProcess flash;
    std::string error;
    ASSERT_TRUE(flash.Start({FlashProgram(), "--ports", pty.Path + "," + link, "--model", "19",
                             "--file", ImageFile(dir), "--yes"}, error)) << error;
    EXPECT_EQ(flash.Wait(10000), 1) << flash.Err();
    EXPECT_NE(flash.Err().find("port " + link + " is the same device as " + pty.Path), std::string::npos)
        << flash.Err();
}

// Two ports whose names differ only in '/' against '_' make two traces, not one written twice.
TEST(FlashOperator, PortsWhoseTraceNamesWouldMeetTraceApart) {
    TTempDir dir;
    std::filesystem::create_directories(dir.File("a"));
    TChildProcess flash;
    std::string error;
    ASSERT_TRUE(flash.Start({FlashProgram(), "--port", dir.File("a_b"), "--port", dir.File("a/b"), "--model",
                             "19", "--file", ImageFile(dir), "--yes", "--trace", dir.File("trace")}, error))
        << error;
    EXPECT_EQ(flash.Wait(10000), 3) << flash.Err();
    std::string name = dir.File("a_b").substr(1);
    std::replace(name.begin(), name.end(), '/', '_');
    const std::string first = dir.File("trace._" + name);
    EXPECT_NE(FileText(first).find(dir.File("a_b")), std::string::npos) << FileText(first);
    EXPECT_NE(FileText(first + ".2").find(dir.File("a/b")), std::string::npos) << FileText(first + ".2");
}

// A trace that cannot be written on (here: past the file size the shell allows) ends; the run
// goes on, and its end is told as one of the run's own lines, not from the trace's thread into
// whatever line the screen is drawing; the JSON result carries why.
TEST(FlashOperator, ATraceThatEndsIsToldAsOneOfTheRunsLines) {
    TTempDir dir;
    const std::string trace = dir.File("trace");
    TDevsimProcess sim;
    std::string error;
    ASSERT_TRUE(sim.Start(DevsimProgram(), {"--adapter", "Varkon+", "--family", "40", "--timeout", "60"}, error))
        << error;
    const std::string script = "trap '' XFSZ; ulimit -f 1; exec '" + FlashProgram() + "' --port '" +
                               sim.SlavePath() + "' --model 19 --file '" + ImageFile(dir) + "' --yes --trace '" +
                               trace + "' --json";
    TChildProcess flash;
    ASSERT_TRUE(flash.Start({"/bin/sh", "-c", script}, error)) << error;
    EXPECT_EQ(flash.Wait(30000), 0) << flash.Err();
    EXPECT_EQ(nlohmann::json::parse(flash.Out())["trace_error"], "File too large") << flash.Out();
    const std::string told = "error: trace ended: " + trace + ": ";
    const std::vector<std::string> lines = Lines(flash.Err());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(told); }), 1)
        << flash.Err();
    EXPECT_EQ(("\n" + flash.Err()).find("\ntrace ended"), std::string::npos) << flash.Err();
}

// Nobody reads the FIFO: opening it for writing would wait for ever.
TEST(FlashOperator, ATraceIntoAFifoIsRefusedAtOnce) {
    TTempDir dir;
    TPty pty;
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    TChildProcess flash;
    std::string error;
    ASSERT_TRUE(flash.Start({FlashProgram(), "--port", pty.Path, "--model", "19", "--file",
                             ImageFile(dir), "--yes", "--trace", fifo}, error)) << error;
    EXPECT_EQ(flash.Wait(10000), 1) << flash.Err();
    EXPECT_NE(flash.Err().find("error: trace " + fifo + ": is not a regular file"), std::string::npos)
        << flash.Err();
}

struct TNoReaderCase {
    const char* Name;
    const char* Args;     // to the flasher, in the shell's words
    const char* Expect;   // its exit status, as the shell prints it
};

// The reader of the output is gone before the flasher writes a word (the pipe the flasher gets
// as its output has no reader left when it starts): the flasher must end with its own status,
// never die of the signal a write into such a pipe raises.
TEST(FlashOperator, AReaderGoneBeforeTheFirstWordEndsWithAStatus) {
    const TNoReaderCase cases[] = {
        {.Name = "help", .Args = "--help", .Expect = "130"},
        {.Name = "models listed", .Args = "--list-models", .Expect = "130"},
        {.Name = "usage error on standard error", .Args = "--frobnicate 2>&1 >/dev/null", .Expect = "1"},
    };
    for (const TNoReaderCase& c : cases) {
        SCOPED_TRACE(c.Name);
        int readerGone[2];
        ASSERT_EQ(pipe(readerGone), 0);  // inherited by the shell (bash: its number may be > 9)
        close(readerGone[0]);
        const std::string fd = std::to_string(readerGone[1]);
        const std::string script =
            "exec >&" + fd + " " + fd + ">&-; '" + FlashProgram() + "' " + c.Args + "; echo $? >&2";
        TChildProcess shell;
        std::string error;
        const bool started = shell.Start({"/bin/bash", "-c", script}, error);
        close(readerGone[1]);
        ASSERT_TRUE(started) << error;
        EXPECT_EQ(shell.Wait(30000), 0);
        EXPECT_EQ(shell.Err(), std::string(c.Expect) + "\n");
    }
}

}  // namespace
}  // namespace kv::test
