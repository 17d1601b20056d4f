// The protocol trace: what the tracing port notes of a conversation with the simulator (the
// bytes it discards among them), the files a trace refuses to write into, and a trace that
// cannot be written ending without holding up the port.
#include "link/TracePort.h"
#include "platform/VirtualPump.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TempDir.h"
#include "tools/devsim/sim/DeviceModel.h"
#include "tools/devsim/sim/SimPort.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kv {
namespace {

// Runs a TTracePort around a simulated port, and TTraceLog on its own, and reads the resulting
// text back as lines. The port passes opens, closes, rate changes and data to the log, which
// stamps each line using the clock function it was given; with the virtual pump's ticks as that
// clock, expected times are exact. A state set on the log appears in the port's data lines. The
// tests flush the log before reading its file. The others cover which entries the log refuses to
// open, how a free name is chosen and how a failed write ends a trace.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

TEST(TracePort, NotesEachEventAndChunkWithTimeRateAndState) {
    test::TTempDir dir;
    TVirtualPump pump;
    TDeviceModel model(TSimScenario{});  // a "Varkon2" adapter
    TSimPort sim(pump, &model);
    TTraceLog log([&] { return pump.TickCount(); });
    std::string error;
    ASSERT_TRUE(log.Open(dir.File("trace.txt"), error)) << error;
    TTracePort port(sim, log);
    port.PortName = [] { return std::string("/dev/ttyX"); };
    int rxEvents = 0;
    port.OnRxD = [&](TSerialPort& sender, int32_t) {
        // Handlers must be given the tracing port, not the simulator inside it, or their calls
        // through sender would bypass the trace.
        EXPECT_EQ(&sender, &port);
        ++rxEvents;
    };

    port.SetDeviceNumber(3);
    port.SetBaudRate(cbr2400);  // no change: no line
    port.Open();
    log.State("usWake");
    const uint8_t wake = 0x55;
    port.Write(&wake, 1, 7);
    // The reply arrives within these 100 ticks, so the read that follows is stamped 000100. Its
    // seven bytes, 56 61 72 6B 6F 6E 32, spell "Varkon2".
    pump.AdvanceBy(100);
    uint8_t reply[16];
    ASSERT_EQ(port.Read(reply, sizeof reply, false), 7);
    port.SetBaudRate(cbr9600);
    pump.AdvanceBy(5);
    // The line break inside the text must come out as " / ", so that one event stays on one line
    // of the trace.
    log.Event("box error Адаптер\r\nне обнаружен.");
    port.Close();
    log.Flush();

    EXPECT_EQ(rxEvents, 1);
    EXPECT_EQ(Lines(log.Path()), (std::vector<std::string>{
                                     "000000 open /dev/ttyX 2400",
                                     "000000 state usWake",
                                     "000000 > 2400 usWake 55",
                                     "000100 < 2400 usWake 56 61 72 6B 6F 6E 32",
                                     "000100 rate 9600",
                                     "000105 box error Адаптер / не обнаружен.",
                                     "000105 close",
                                 }));
}

// The reply to the wake byte waits unread when the port discards it.
TEST(TracePort, BytesThePortDiscardsUnreadAreTracedAsDiscarded) {
    // Last is the line that the discarding call writes about itself; it is empty for a purge,
    // which writes none.
    const struct {
        const char* Name;
        std::function<void(TSerialPort&)> Discard;
        std::string Last;
    } cases[] = {
        {.Name = "purge", .Discard = [](TSerialPort& p) { p.PurgeIn(); }, .Last = ""},
        {.Name = "close", .Discard = [](TSerialPort& p) { p.Close(); }, .Last = "000100 close"},
        {.Name = "open again", .Discard = [](TSerialPort& p) { p.Open(); }, .Last = "000100 open COM3 2400"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        test::TTempDir dir;
        TVirtualPump pump;
        TDeviceModel model(TSimScenario{});
        TSimPort sim(pump, &model);
        TTraceLog log([&] { return pump.TickCount(); });
        std::string error;
        ASSERT_TRUE(log.Open(dir.File("trace.txt"), error)) << error;
        TTracePort port(sim, log);
        port.SetDeviceNumber(3);
        port.Open();
        const uint8_t wake = 0x55;
        port.Write(&wake, 1, 7);
        pump.AdvanceBy(100);
        c.Discard(port);
        EXPECT_EQ(port.InQueCount(), 0u);
        log.Flush();
        std::vector<std::string> lines = Lines(log.Path());
        // The call's own line has to come after the discarded bytes, so it is checked and taken
        // off first, leaving the "<!" line at the end.
        if (!c.Last.empty()) {
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back(), c.Last);
            lines.pop_back();
        }
        ASSERT_FALSE(lines.empty());
        // No state was set in this test, so the line carries usIdle.
        EXPECT_EQ(lines.back(), "000100 <! 2400 usIdle 56 61 72 6B 6F 6E 32");
    }
}

// A trace in a folder that others may write to (here one that is sticky, as /tmp is): the entry
// may have been planted to make the trace write somewhere else.
TEST(TraceLog, OpensOnlyARegularFileOfItsOwnAndNeverFollowsALink) {
    test::TTempDir dir;
    // The other user needs search permission here to reach the shared folder below.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms(0711));
    const std::string shared = dir.File("shared");
    std::filesystem::create_directory(shared);
    std::filesystem::permissions(shared, std::filesystem::perms(01777));
    const std::string victim = dir.Write("victim", "keep me");
    // Writable by all, so file permissions would not stop a write through a link: the refusal has
    // to come from the link itself.
    std::filesystem::permissions(victim, std::filesystem::perms(0666));
    const std::string other = shared + "/other";
    ASSERT_EQ(test::RunAsOtherUser([&] {
                  const bool made = symlink(victim.c_str(), (shared + "/planted").c_str()) == 0 &&
                                    std::ofstream(other).good();
                  return made ? 0 : 1;
              }),
              0);
    std::filesystem::create_symlink(victim, shared + "/own-link");
    // Opening a FIFO for writing normally blocks until a reader comes, so the log has to refuse it
    // without waiting.
    ASSERT_EQ(mkfifo((shared + "/fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(shared + "/folder");
    // Where the helper could not switch users, the file belongs to this user and opening it is
    // right. The owner found here decides which outcome the table expects.
    const bool otherIsAnother = [&] {
        struct stat st {};
        return stat(other.c_str(), &st) == 0 && st.st_uid != geteuid();
    }();

    const struct {
        const char* Name;
        std::string Entry;
        std::string Refusal;  // empty: opened
    } cases[] = {
        {.Name = "link planted by another user", .Entry = "planted", .Refusal = "is a symbolic link"},
        {.Name = "link of its own", .Entry = "own-link", .Refusal = "is a symbolic link"},
        {.Name = "FIFO without a reader", .Entry = "fifo", .Refusal = "is not a regular file"},
        {.Name = "folder", .Entry = "folder", .Refusal = "is not a regular file"},
        {.Name = "another user's file",
         .Entry = "other",
         .Refusal = otherIsAnother ? "belongs to another user in a shared folder" : ""},
        {.Name = "new file", .Entry = "new", .Refusal = ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTraceLog log([] { return 0u; });
        std::string error;
        const bool opened = log.Open(shared + "/" + c.Entry, error);
        EXPECT_EQ(opened, c.Refusal.empty()) << error;
        // An empty Refusal is found at position 0 of any text, so this line tests only the refused
        // cases.
        EXPECT_NE(error.find(c.Refusal), std::string::npos) << error;
    }
    // Truncating or writing through either link would change this text.
    std::ifstream kept(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");
}

TEST(TraceLog, FreePathLeavesEveryEarlierTraceAndLinkAlone) {
    test::TTempDir dir;
    const std::string trace = dir.File("trace.COM3");
    EXPECT_EQ(TTraceLog::FreePath(trace), trace);
    dir.Write("trace.COM3", "first");
    // The link's target does not exist, so a check that follows links would take ".2" for free.
    // Only looking at the entry itself leads on to ".3".
    std::filesystem::create_symlink("nowhere", trace + ".2");
    EXPECT_EQ(TTraceLog::FreePath(trace), trace + ".3");
}

// A file size limit stands in for a full disk: the write fails with EFBIG. The limit holds for
// the captured standard error too, so it lets the one line through.
TEST(TraceLog, AFailedWriteEndsTheTraceWithALineOnStandardError) {
    test::TTempDir dir;
    const std::string path = dir.File("trace.txt");
    // EXPECT_EXIT runs this in a child process, so the signal setting and the size limit do not
    // reach the other tests. Exit code 2 means the trace did not open, 1 that it did not end.
    const auto failingTrace = [&] {
        // By default this signal kills the process when the limit is passed; ignored, it lets the
        // write return an error.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        TVirtualPump pump;
        TTraceLog log([&] { return pump.TickCount(); });
        std::string error;
        if (!log.Open(path, error)) std::_Exit(2);
        // The text alone is 310 characters, well over the limit of 100 bytes.
        log.Event("box error " + std::string(300, 'x'));
        log.Flush();
        const bool ended = log.Failed();
        log.Event("close");  // dropped, and says nothing more
        log.Flush();
        std::_Exit(ended ? 0 : 1);
    };
    EXPECT_EXIT(failingTrace(), testing::ExitedWithCode(0), "trace ended: " + path + ": File too large");
}

}  // namespace
}  // namespace kv
