// The real port component on pseudo-terminals, in real time, driven by the Qt pump. The test
// holds the pty master (the "device"); the component opens the slave as COM5.
#include "link/SBCOMport.h"
#include "link/SBCOMportTexts.h"
#include "link/SBCOMportThread.h"
#include "platform/VirtualPump.h"
#include "platform/qt/QtPump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kv;

namespace {

constexpr uint8_t PortNumber = 5;

class TPty {
public:
    TPty() {
        FMaster = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (FMaster >= 0 && grantpt(FMaster) == 0 && unlockpt(FMaster) == 0)
            FSlave = ptsname(FMaster);
    }
    ~TPty() { CloseMaster(); }
    const std::string& SlavePath() const { return FSlave; }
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
        {7, "/dev/kv-no-such-port", port_texts::BadHandle},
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
    EXPECT_EQ(otherErrors, std::vector<std::string>{port_texts::Busy(Pty.SlavePath())});
}

TEST(SBCOMportAccess, DeniedOpenNamesThePathAndTheGroup) {
    char path[] = "/tmp/kv-port-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    chmod(path, 0);
    // In a child, so that root can drop its rights without taking them from the test.
    const pid_t child = fork();
    if (child == 0) {
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        TVirtualPump pump;  // the open fails before any thread would need a real pump
        TSBCOMPort port(pump);
        std::string error;
        port.OnError = [&](TSerialPort&, const TPortError& e) { error = e.Text; };
        port.DevicePathResolver = [&](uint8_t) { return std::string(path); };
        port.SetDeviceNumber(1);
        port.Open();
        _exit(!port.IsOpen() && error == port_texts::AccessDenied(path) ? 0 : 1);
    }
    int status = -1;
    ASSERT_GT(child, 0);
    waitpid(child, &status, 0);
    unlink(path);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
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
        {[&] { Port.SetBaudRate(cbr14400); }, port_texts::ConfigFailed,  // no termios speed
         [&] { return Port.DCB().BaudRate == 2400; }},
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
