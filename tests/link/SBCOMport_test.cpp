// The real port component on pseudo-terminals, in real time, driven by the Qt pump. The test
// holds the pty master (the "device"); the component opens the slave as COM5.
#include "link/SBCOMport.h"
#include "link/posix/SBCOMportRate.h"
#include "link/SBCOMportTexts.h"
#include "link/SBCOMportThread.h"
#include "platform/VirtualPump.h"
#include "platform/qt/QtPump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <chrono>
#include <functional>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <string>
#include <thread>
#include <utility>
#include <unistd.h>
#include <vector>

using namespace kv;

namespace {

constexpr uint8_t PortNumber = 5;

std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

class TPty {
public:
    TPty() {
        FMaster = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (FMaster >= 0 && grantpt(FMaster) == 0 && unlockpt(FMaster) == 0)
            FSlave = ptsname(FMaster);
    }
    ~TPty() { CloseMaster(); }
    const std::string& SlavePath() const { return FSlave; }
    int Master() const { return FMaster; }
    void Send(const std::string& bytes) const {
        ASSERT_EQ(write(FMaster, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    std::string Received() const {
        char buffer[256];
        const ssize_t n = read(FMaster, buffer, sizeof buffer);
        return n > 0 ? std::string(buffer, size_t(n)) : std::string();
    }
    void CloseMaster() {
        if (FMaster >= 0) close(FMaster);
        FMaster = -1;
    }

private:
    int FMaster = -1;
    std::string FSlave;
};

class SBCOMport : public testing::Test {
protected:
    SBCOMport() {
        // The main window's settings.
        Port.SetMonitorEvents({evRxChar, evTxEmpty});
        Port.SetParity(paEven);
        Port.SetWriteBufSize(4096);
        Port.SetCharsTimeOut(0);
        Port.SetFlowControl(fcNone);
        Port.DevicePathResolver = [this](uint8_t n) {
            return n == PortNumber ? Pty.SlavePath() : std::string("/dev/kv-no-such-port");
        };
        Port.SetDeviceNumber(PortNumber);
        Port.OnOpen = [this](TSerialPort&) { Log.push_back("open"); };
        Port.OnClose = [this](TSerialPort&) { Log.push_back("close"); };
        Port.OnError = [this](TSerialPort&, const TPortError& e) { Errors.push_back(e.Text); };
        Port.OnTxD = [this](TSerialPort&) { Log.push_back("tx"); };
        Port.OnRxD = [this](TSerialPort&, int32_t count) {
            Log.push_back("rx");
            RxCounts.push_back(count);
            RxOnUiThread = RxOnUiThread && std::this_thread::get_id() == UiThread;
        };
    }

    // Processes messages until pred holds or ms have passed.
    template <typename P>
    bool WaitFor(P pred, uint32_t ms = 3000) {
        const uint32_t start = Pump.TickCount();
        while (!pred()) {
            if (Pump.TickCount() - start >= ms) return false;
            Pump.ProcessMessagesFor(5);
        }
        return true;
    }

    uint32_t Elapsed(uint32_t start) { return Pump.TickCount() - start; }

    bool Logged(const std::string& entry) const {
        return std::find(Log.begin(), Log.end(), entry) != Log.end();
    }

    // Declared before the port, which calls into them up to its destruction.
    std::vector<std::string> Log;
    std::vector<std::string> Errors;
    std::vector<int32_t> RxCounts;
    std::thread::id UiThread = std::this_thread::get_id();
    bool RxOnUiThread = true;
    TQtPump Pump;
    TPty Pty;
    TSBCOMPort Port{Pump};
};

TEST_F(SBCOMport, OpenCloseAndReopenRaiseTheirCallbacks) {
    Port.Open();
    ASSERT_TRUE(Port.IsOpen()) << (Errors.empty() ? "" : Errors.front());
    EXPECT_EQ(Port.DCB().Flags, 0x1013u);
    EXPECT_EQ(Port.RxThreshold(), 1);
    Port.Open();  // closes first
    EXPECT_TRUE(Port.IsOpen());
    Port.Close();
    Port.Close();  // already closed: nothing
    EXPECT_FALSE(Port.IsOpen());
    EXPECT_EQ(Log, (std::vector<std::string>{"open", "close", "open", "close"}));
    EXPECT_TRUE(Errors.empty());
}

TEST_F(SBCOMport, OpenFailuresLeaveThePortClosed) {
    struct TCase {
        uint8_t Number;
        std::string Path;
        std::string Error;  // empty: nothing reported
    };
    const TCase cases[] = {
        {0, "", ""},
        {7, "/dev/kv-no-such-port", port_texts::Missing("/dev/kv-no-such-port")},
        {7, "/dev/null", port_texts::BadHandle},  // not a terminal
    };
    for (const TCase& c : cases) {
        Errors.clear();
        Port.DevicePathResolver = [&](uint8_t) { return c.Path; };
        Port.SetDeviceNumber(c.Number);
        Port.Open();
        EXPECT_FALSE(Port.IsOpen()) << c.Path;
        EXPECT_EQ(Errors, c.Error.empty() ? std::vector<std::string>{}
                                         : std::vector<std::string>{c.Error})
            << c.Path;
    }
    EXPECT_TRUE(Log.empty());
}

TEST_F(SBCOMport, SecondOpenOfTheSameDeviceIsBusy) {
    Port.Open();
    ASSERT_TRUE(Port.IsOpen());
    TSBCOMPort other(Pump);
    std::vector<std::string> otherErrors;
    other.OnError = [&](TSerialPort&, const TPortError& e) { otherErrors.push_back(e.Text); };
    other.DevicePathResolver = [this](uint8_t) { return Pty.SlavePath(); };
    other.SetDeviceNumber(1);
    other.Open();
    EXPECT_FALSE(other.IsOpen());
    EXPECT_EQ(otherErrors, std::vector<std::string>{port_texts::Busy(
                               Pty.SlavePath(), ReadFile("/proc/self/comm"), getpid())});
}

// Runs an open of path in a child that has dropped root's rights (tests may run as root, which
// passes every permission check) and returns the error text it got, or "opened".
std::string OpenAsNobody(const std::string& path) {
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        TVirtualPump pump;  // the open fails before any thread would need a real pump
        TSBCOMPort port(pump);
        std::string result = "opened";
        port.OnError = [&](TSerialPort&, const TPortError& e) { result = e.Text; };
        port.DevicePathResolver = [&](uint8_t) { return path; };
        port.SetDeviceNumber(1);
        port.Open();
        [[maybe_unused]] ssize_t n = write(out[1], result.data(), result.size());
        _exit(0);
    }
    close(out[1]);
    std::string result;
    char buffer[512];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) result.append(buffer, size_t(n));
    close(out[0]);
    waitpid(child, nullptr, 0);
    return result;
}

std::string GroupOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    const group* g = getgrgid(st.st_gid);
    return g ? g->gr_name : std::to_string(st.st_gid);
}

TEST(SBCOMportAccess, DeniedOpenNamesTheNodeItsGroupAndTheRemedy) {
    TPty pty;
    const std::string& path = pty.SlavePath();
    const std::string group = GroupOf(path);
    chmod(path.c_str(), 0);
    EXPECT_EQ(OpenAsNobody(path), port_texts::AccessClosed(path, group));
    if (getuid() != 0) GTEST_SKIP() << "the group's remedy needs a user outside the node's group";
    chmod(path.c_str(), 0660);
    EXPECT_EQ(OpenAsNobody(path), port_texts::AccessDenied(path, group, "nobody"));
    EXPECT_NE(port_texts::AccessDenied(path, group, "nobody").find("sudo usermod -aG " + group + " nobody"),
              std::string::npos);
}

TEST(SBCOMportBusy, AHolderInAnotherProcessIsNamed) {
    TPty pty;
    const std::string& path = pty.SlavePath();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        prctl(PR_SET_NAME, "kv-holder");
        const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0 || flock(fd, LOCK_EX) != 0 || ioctl(fd, TIOCEXCL) != 0) _exit(1);
        [[maybe_unused]] ssize_t n = write(ready[1], "!", 1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);

    TVirtualPump pump;
    TSBCOMPort port(pump);
    std::vector<TPortError> errors;
    port.OnError = [&](TSerialPort&, const TPortError& e) { errors.push_back(e); };
    port.DevicePathResolver = [&](uint8_t) { return path; };
    port.SetDeviceNumber(1);
    port.Open();
    EXPECT_FALSE(port.IsOpen());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Code, deBusy);
    EXPECT_EQ(errors[0].Text, port_texts::Busy(path, "kv-holder", holder));
    // Without the rights to look into the holder's /proc entries, it cannot be told.
    chmod(path.c_str(), 0666);
    EXPECT_EQ(OpenAsNobody(path), getuid() == 0 ? port_texts::BusyUnknown(path)
                                                : port_texts::Busy(path, "kv-holder", holder));
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
}

TEST_F(SBCOMport, RxDRaisedOnlyAtTheThresholdOnTheUiThread) {
    Port.Open();
    ASSERT_TRUE(Port.IsOpen());
    EXPECT_EQ(Port.Write("\x55", 1, 7), 1);
    EXPECT_EQ(Port.RxThreshold(), 7);
    EXPECT_TRUE(WaitFor([&] { return Logged("tx"); }));
    EXPECT_EQ(Pty.Received(), "\x55");

    Pty.Send("abc");
    Pump.ProcessMessagesFor(300);
    EXPECT_TRUE(RxCounts.empty());
    EXPECT_EQ(Port.InQueCount(), 3u);

    Pty.Send("defg");
    ASSERT_TRUE(WaitFor([&] { return !RxCounts.empty(); }));
    EXPECT_GE(RxCounts.front(), 7);
    EXPECT_TRUE(RxOnUiThread);

    char buffer[32];
    EXPECT_EQ(Port.Read(buffer, sizeof buffer, false), 7);
    EXPECT_EQ(std::string(buffer, 7), "abcdefg");
    EXPECT_EQ(Port.RxThreshold(), 1);
}

TEST_F(SBCOMport, BytesLeftUnreadAreNotReportedAgain) {
    Port.Open();
    Pty.Send("xy");
    ASSERT_TRUE(WaitFor([&] { return RxCounts.size() == 1; }));
    Pump.ProcessMessagesFor(200);  // the thread must wait for new bytes, not re-raise these
    EXPECT_EQ(RxCounts, std::vector<int32_t>{2});
    Pty.Send("z");
    ASSERT_TRUE(WaitFor([&] { return RxCounts.size() == 2; }));
    EXPECT_EQ(RxCounts.back(), 3);
}

TEST_F(SBCOMport, ReadWaitsForTheFirstByteAtMost1500ms) {
    Port.Open();
    char buffer[32];
    uint32_t start = Pump.TickCount();
    EXPECT_EQ(Port.Read(buffer, sizeof buffer, false), 0);
    EXPECT_GE(Elapsed(start), 1450u);

    Pty.Send("12345");
    WaitFor([&] { return Port.InQueCount() == 5; });
    start = Pump.TickCount();
    EXPECT_EQ(Port.Read(buffer, sizeof buffer, true), 5);
    EXPECT_LT(Elapsed(start), 1000u);

    std::thread late([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Pty.Send("!");
    });
    start = Pump.TickCount();
    EXPECT_EQ(Port.Read(buffer, sizeof buffer, false), 1);
    EXPECT_LT(Elapsed(start), 1400u);
    late.join();
}

TEST_F(SBCOMport, ReplyTimerTicksFourTimesThenTimesOutAndWriteRestartsIt) {
    std::vector<std::string> ticks;
    Port.OnTimer = [&](TSerialPort&) { ticks.push_back("t"); };
    Port.OnTimerOut = [&](TSerialPort&) { ticks.push_back("out"); };
    auto timedOut = [&] { return !ticks.empty() && ticks.back() == "out"; };
    const std::vector<std::string> fourTicksThenOut = {"t", "t", "t", "t", "out"};
    Port.Open();
    Port.Write("a", 1, 1);
    ASSERT_TRUE(WaitFor(timedOut, 5000));
    EXPECT_EQ(ticks, fourTicksThenOut);

    ticks.clear();
    Port.Write("b", 1, 1);
    Pump.ProcessMessagesFor(1300);  // about two ticks into the count
    ASSERT_FALSE(ticks.empty());
    ASSERT_FALSE(timedOut());
    ticks.clear();
    Port.Write("c", 1, 1);  // the count starts again: four full ticks before the time-out
    ASSERT_TRUE(WaitFor(timedOut, 5000));
    EXPECT_EQ(ticks, fourTicksThenOut);
}

TEST_F(SBCOMport, DispatchedRxDStopsTheReplyTimerUnassignedDoesNot) {
    int ticks = 0;
    Port.OnTimer = [&](TSerialPort&) { ++ticks; };
    Port.Open();
    Port.Write("?", 1, 1);
    Pty.Send("!");
    ASSERT_TRUE(WaitFor([&] { return !RxCounts.empty(); }));
    Pump.ProcessMessagesFor(800);
    EXPECT_EQ(ticks, 0);

    Port.OnRxD = nullptr;
    char buffer[4];
    Port.Read(buffer, sizeof buffer, false);
    Port.Write("?", 1, 1);
    Pty.Send("!");
    Pump.ProcessMessagesFor(1000);
    EXPECT_GE(ticks, 1);
}

TEST_F(SBCOMport, WriteThatCannotCompleteIn2000msReturnsZero) {
    Port.Open();
    const std::string big(1 << 20, 'x');  // far more than the pty takes while nobody reads
    const uint32_t start = Pump.TickCount();
    EXPECT_EQ(Port.Write(big.data(), int32_t(big.size()), 3), 0);
    EXPECT_GE(Elapsed(start), 1900u);
    EXPECT_LT(Elapsed(start), 5000u);
    EXPECT_EQ(Port.RxThreshold(), 3);
}

TEST_F(SBCOMport, SettingsWhileOpen) {
    Port.Open();
    ASSERT_TRUE(Port.IsOpen());
    Port.SetDeviceNumber(PortNumber);  // the same value: nothing
    EXPECT_TRUE(Errors.empty());

    struct TCase {
        std::function<void()> Assign;
        std::string Text;
        std::function<bool()> Stored;
    };
    const TCase cases[] = {
        {[&] { Port.SetDeviceNumber(6); }, port_texts::NumberWhileOpen,
         [&] { return Port.DeviceNumber() == PortNumber; }},  // refused
        {[&] { Port.SetMonitorEvents(AllCommEvents); }, port_texts::EventsWhileOpen,
         [&] { return Port.MonitorEvents() == AllCommEvents; }},
        {[&] { Port.SetReadBufSize(1024); }, port_texts::ReadBufWhileOpen,
         [&] { return Port.ReadBufSize() == 1024; }},
        {[&] { Port.SetWriteBufSize(512); }, port_texts::WriteBufWhileOpen,
         [&] { return Port.WriteBufSize() == 512; }},
        {[&] { Port.SetStopbits(sb15); }, BitsCombinationText(da8, sb15),
         [&] { return Port.DCB().StopBits == sb15; }},  // stored and applied all the same
        {[&] { Port.SetDTR(1); }, port_texts::DtrFailed,  // a pty has no modem lines
         [&] { return Port.DTRState() == 0; }},
    };
    for (const TCase& c : cases) {
        Errors.clear();
        c.Assign();
        EXPECT_EQ(Errors, std::vector<std::string>{c.Text});
        EXPECT_TRUE(c.Stored()) << c.Text;
    }

    Errors.clear();
    Port.SetBaudRate(cbr115200);
    Port.SetParity(paNone);
    EXPECT_TRUE(Errors.empty());
    EXPECT_EQ(Port.DCB().BaudRate, 115200u);  // applied at once
    EXPECT_EQ(Port.DCB().Flags, 0x1011u);
    Port.SetCharsTimeOut(250);
    EXPECT_EQ(Port.Timeouts().ReadTotalTimeoutConstant, 45000u);
    EXPECT_TRUE(Port.IsOpen());
}

TEST_F(SBCOMport, RatesWithoutATermiosSpeedAreSetAndTheLineIsRaw) {
    for (TBaudRate rate : {cbr14400, cbr56000, cbr128000, cbr256000}) {
        SCOPED_TRACE(BaudRateBits(rate));
        Errors.clear();
        Port.SetBaudRate(rate);
        Port.Open();
        ASSERT_TRUE(Port.IsOpen());
        EXPECT_TRUE(Errors.empty());
        EXPECT_EQ(Port.DCB().BaudRate, BaudRateBits(rate));
        EXPECT_EQ(ArbitraryRate(Pty.Master()), BaudRateBits(rate));
        // Raw: no echo towards the device, no CR translation, no line buffering.
        Pty.Send("a\r");
        char buffer[8];
        EXPECT_EQ(Port.Read(buffer, sizeof buffer, false), 2);
        EXPECT_EQ(std::string(buffer, 2), "a\r");
        EXPECT_EQ(Pty.Received(), "");
        Port.Close();
    }
}

TEST_F(SBCOMport, CloseWritesBackTheLineSettingsFoundAtOpen) {
    termios found{};
    ASSERT_EQ(tcgetattr(Pty.Master(), &found), 0);  // a master reads and sets its slave's
    cfsetspeed(&found, B4800);
    found.c_lflag |= ECHO | ICANON;
    found.c_iflag |= ICRNL;
    ASSERT_EQ(tcsetattr(Pty.Master(), TCSANOW, &found), 0);
    ASSERT_EQ(tcgetattr(Pty.Master(), &found), 0);
    Port.Open();
    ASSERT_TRUE(Port.IsOpen());
    termios during{};
    tcgetattr(Pty.Master(), &during);
    EXPECT_NE(during.c_lflag, found.c_lflag);
    Port.Close();
    termios after{};
    ASSERT_EQ(tcgetattr(Pty.Master(), &after), 0);
    EXPECT_EQ(after.c_iflag, found.c_iflag);
    EXPECT_EQ(after.c_oflag, found.c_oflag);
    EXPECT_EQ(after.c_cflag, found.c_cflag);
    EXPECT_EQ(after.c_lflag, found.c_lflag);
    EXPECT_EQ(cfgetospeed(&after), speed_t{B4800});

    ASSERT_EQ(SetArbitraryRate(Pty.Master(), 31250), 0);  // one termios has no speed for
    Port.Open();
    EXPECT_EQ(ArbitraryRate(Pty.Master()), 2400u);
    Port.Close();
    EXPECT_EQ(ArbitraryRate(Pty.Master()), 31250u);
}

TEST_F(SBCOMport, OneEventMaskDispatchesReceivedBytesBeforeTheEmptiedOutput) {
    // Input is not watched, so the waiting byte rides along with the transmit-empty event.
    Port.SetMonitorEvents({evTxEmpty});
    Port.Open();
    Pty.Send("r");
    Pump.ProcessMessagesFor(200);
    EXPECT_EQ(Log, std::vector<std::string>{"open"});
    Port.Write("t", 1, 1);
    ASSERT_TRUE(WaitFor([&] { return Log.size() == 3; }));
    EXPECT_EQ(Log, (std::vector<std::string>{"open", "rx", "tx"}));
}

TEST_F(SBCOMport, PurgeInDiscardsWhatWaits) {
    Port.Open();
    Pty.Send("hello");
    ASSERT_TRUE(WaitFor([&] { return Port.InQueCount() == 5; }));
    Port.PurgeIn();
    EXPECT_EQ(Port.InQueCount(), 0u);
    char buffer[8];
    EXPECT_EQ(Port.Read(buffer, sizeof buffer, false), 0);
}

TEST_F(SBCOMport, VanishedDeviceEndsInItsTextAndThePortCanBeOpenedAgain) {
    Port.Open();
    ASSERT_TRUE(Port.IsOpen());
    std::thread pull([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Pty.CloseMaster();
    });
    char buffer[8];
    const uint32_t start = Pump.TickCount();
    EXPECT_EQ(Port.Read(buffer, sizeof buffer, false), 0);  // the master goes in mid-wait
    EXPECT_LT(Elapsed(start), 1400u);
    pull.join();
    ASSERT_TRUE(WaitFor([&] { return !Errors.empty(); }));
    EXPECT_EQ(Errors, std::vector<std::string>{port_texts::Vanished});

    // Everything after returns at once and does nothing.
    const uint32_t after = Pump.TickCount();
    EXPECT_EQ(Port.Write("x", 1, 1), 0);
    EXPECT_EQ(Port.Read(buffer, sizeof buffer, false), 0);
    EXPECT_EQ(Port.InQueCount(), 0u);
    EXPECT_LT(Elapsed(after), 500u);
    EXPECT_TRUE(Port.IsOpen());
    Port.Close();
    EXPECT_FALSE(Port.IsOpen());
    EXPECT_EQ(Log.back(), "close");

    TPty fresh;
    Port.DevicePathResolver = [&](uint8_t) { return fresh.SlavePath(); };
    Port.Open();
    EXPECT_TRUE(Port.IsOpen());
    fresh.Send("ok");
    EXPECT_TRUE(WaitFor([&] { return !RxCounts.empty(); }));
    EXPECT_EQ(Errors.size(), 1u);
}

TEST_F(SBCOMport, DeviceVanishingMidWriteIsReportedWithinASecond) {
    using TClock = std::chrono::steady_clock;
    std::atomic<TClock::rep> pulledAt{0};
    TClock::rep reportedAt = 0;
    Port.OnError = [&](TSerialPort&, const TPortError& e) {
        Errors.push_back(e.Text);
        reportedAt = TClock::now().time_since_epoch().count();
        EXPECT_EQ(e.Code, deGone);
    };
    Port.Open();
    std::thread pull([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pulledAt = TClock::now().time_since_epoch().count();
        Pty.CloseMaster();
    });
    const std::string big(1 << 20, 'x');  // the write blocks: nobody reads the master
    Port.Write(big.data(), int32_t(big.size()), 1);
    pull.join();
    ASSERT_TRUE(WaitFor([&] { return !Errors.empty(); }));
    EXPECT_EQ(Errors, std::vector<std::string>{port_texts::Vanished});
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(
                  TClock::duration(reportedAt - pulledAt))
                  .count(),
              1000);
}

TEST_F(SBCOMport, CloseCompletesWhileTheThreadWaitsInAHandOver) {
    Port.Open();
    Pty.Send("abc");
    // Not processing messages: the thread finds the bytes and blocks in its hand-over.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Port.Close();
    EXPECT_FALSE(Port.IsOpen());
    // The pending dispatch ran during Close, before the device was closed.
    EXPECT_EQ(Log, (std::vector<std::string>{"open", "rx", "close"}));
}

TEST_F(SBCOMport, CloseFromInsideACallbackDoesNotDeadlock) {
    Port.OnRxD = [this](TSerialPort& sender, int32_t) {
        Log.push_back("rx");
        sender.Close();
    };
    Port.Open();
    Pty.Send("!");
    ASSERT_TRUE(WaitFor([&] { return !Port.IsOpen(); }));
    EXPECT_EQ(Log, (std::vector<std::string>{"open", "rx", "close"}));
    Port.Open();  // reopening inside or after the retired thread's hand-over works
    EXPECT_TRUE(Port.IsOpen());
    Pty.Send("?");
    EXPECT_TRUE(WaitFor([&] { return Log.size() == 6; }));
}

TEST_F(SBCOMport, OpenFromACallbackInsideClosesWaitOpensAfterTheClose) {
    // A hang here is the fault: end the test instead of the whole run.
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 100 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!done) {
            std::fprintf(stderr, "Close did not return\n");
            std::abort();
        }
    });
    bool reopenAsked = false;
    Port.OnRxD = [&](TSerialPort& sender, int32_t) {
        Log.push_back("rx");
        if (std::exchange(reopenAsked, true)) return;
        sender.Open();
        Log.push_back(sender.IsOpen() ? "still open" : "closed");
    };
    Port.Open();
    Pty.Send("abc");
    // Not processing messages: the thread finds the bytes and blocks in its hand-over.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Port.Close();
    done = true;
    watchdog.join();
    EXPECT_TRUE(Port.IsOpen());
    EXPECT_EQ(Log, (std::vector<std::string>{"open", "rx", "still open", "close", "open"}));
    Pty.Send("!");
    EXPECT_TRUE(WaitFor([&] { return Log.back() == "rx"; }));
    EXPECT_TRUE(Errors.empty());
}

TEST_F(SBCOMport, ReadInsideACallbackReturnsWhenTheBytesCome) {
    std::string got;
    uint32_t waited = 0;
    int calls = 0;
    Port.OnRxD = [&](TSerialPort& sender, int32_t) {
        if (++calls == 1) return;  // the first byte stays unread
        char buffer[8];
        got.append(buffer, size_t(sender.Read(buffer, sizeof buffer, false)));
        std::thread late([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            Pty.Send("c");
        });
        const uint32_t start = Pump.TickCount();
        got.append(buffer, size_t(sender.Read(buffer, sizeof buffer, false)));
        waited = Elapsed(start);
        late.join();
    };
    Port.Open();
    Pty.Send("a");
    ASSERT_TRUE(WaitFor([&] { return calls == 1; }));
    Pump.ProcessMessagesFor(100);
    Pty.Send("b");
    ASSERT_TRUE(WaitFor([&] { return calls == 2; }));
    EXPECT_EQ(got, "abc");
    EXPECT_LT(waited, 1000u);  // not the read's whole 1500 ms
}

TEST(SBCOMportRxWatch, ToldNewArrivalsFromBytesTheReaderTook) {
    struct TStep {
        uint32_t InQue;
        uint64_t Consumed;
        bool Arrived;
    };
    const TStep steps[] = {
        {0, 0, false},   // idle
        {3, 0, true},    // three bytes came
        {3, 0, false},   // still the same three: nothing new
        {7, 0, true},    // four more
        {0, 7, false},   // the reader took all seven
        {2, 9, true},    // the reader took two, and two new came while it read
        {1, 10, false},  // the reader took one more
    };
    TRxWatch watch;
    for (const TStep& s : steps)
        EXPECT_EQ(watch.Update(s.InQue, s.Consumed), s.Arrived) << s.InQue << "/" << s.Consumed;
}

}  // namespace
