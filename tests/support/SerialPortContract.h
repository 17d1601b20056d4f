#pragma once
// What the real port component promises on every system, as a typed test that each system's
// test instantiates with its rig: a real-time pump and a device end behind a real port (a pty's
// master on Linux; under wine a pty mapped as COM5, whose master a host program holds for the
// test). Real time: every wait is for the event it needs, bounded only to end a hang; the few
// durations checked are against the component's own time-outs, never a speed.
//
// A rig TRig has:
//   THandOverWatch<TPump> Pump;              a pump that hands over across threads
//   std::string PortPath() const;            the path the component opens
//   void Send(const std::string& bytes);     the device sends (any thread)
//   std::string Received();                  what the device has received so far
//   void Vanish();                           the device goes away (the adapter is pulled)
//   void Renew();                            a fresh device end (after Vanish)
//   std::optional<uint32_t> LineRate();      the rate the line is set to, as the device sees it
//   void SetLineRate(uint32_t bits);         sets it from the device's side
//   static std::vector<TOpenFailure> OpenFailures();  paths that do not open, and the text
//   static constexpr bool ModemLines;        whether DTR can be set on the rig's port
//   static constexpr bool LineChangesWhileOpen;  whether the line takes a new configuration
//                                            while open (wine's comm port on a pty does not)

#include "link/SBCOMport.h"
#include "link/SBCOMportTexts.h"
#include "tests/support/HandOverWatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct TOpenFailure {
    std::string Name;
    std::string Path;
    std::string Text;  // empty: nothing reported
};

template <class TRig>
class SerialPortContract : public ::testing::Test {
protected:
    static constexpr uint8_t PortNumber = 5;

    SerialPortContract() {
        // The main window's settings.
        Port.SetMonitorEvents({kv::evRxChar, kv::evTxEmpty});
        Port.SetParity(kv::paEven);
        Port.SetWriteBufSize(4096);
        Port.SetCharsTimeOut(0);
        Port.SetFlowControl(kv::fcNone);
        Port.DevicePathResolver = [this](uint8_t) { return Rig.PortPath(); };
        Port.SetDeviceNumber(PortNumber);
        Port.OnOpen = [this](kv::TSerialPort&) { Log.push_back("open"); };
        Port.OnClose = [this](kv::TSerialPort&) { Log.push_back("close"); };
        Port.OnError = [this](kv::TSerialPort&, const kv::TPortError& e) {
            Errors.push_back(e.Text);
            Codes.push_back(e.Code);
        };
        Port.OnTxD = [this](kv::TSerialPort&) { Log.push_back("tx"); };
        Port.OnRxD = [this](kv::TSerialPort&, int32_t count) {
            Log.push_back("rx");
            RxCounts.push_back(count);
            RxOnUiThread = RxOnUiThread && std::this_thread::get_id() == UiThread;
        };
    }

    // A read's 1500 ms or a write's 2000 ms, less the system tick's granularity: a call that
    // took this long ran to its time-out.
    static constexpr uint32_t RanToTimeOutMs = 1450;

    // Processes messages until pred holds or ms have passed (the default only ends a hang).
    template <typename P>
    bool WaitFor(P pred, uint32_t ms = 30000) {
        const uint32_t start = Rig.Pump.TickCount();
        while (!pred()) {
            if (Rig.Pump.TickCount() - start >= ms) return false;
            Rig.Pump.ProcessMessagesFor(5);
        }
        return true;
    }

    uint32_t Elapsed(uint32_t start) { return Rig.Pump.TickCount() - start; }

    // Waits, processing no messages, until the port's thread blocks in its hand-over.
    bool WaitForBlockedHandOver() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!Rig.Pump.HandOverWaiting()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    bool Logged(const std::string& entry) const {
        return std::find(Log.begin(), Log.end(), entry) != Log.end();
    }

    // Declared before the port, which calls into them up to its destruction.
    std::vector<std::string> Log;
    std::vector<std::string> Errors;
    std::vector<kv::TDeviceError> Codes;
    std::vector<int32_t> RxCounts;
    std::thread::id UiThread = std::this_thread::get_id();
    bool RxOnUiThread = true;
    TRig Rig;
    kv::TSBCOMPort Port{Rig.Pump};
};

TYPED_TEST_SUITE_P(SerialPortContract);

TYPED_TEST_P(SerialPortContract, OpenCloseAndReopenRaiseTheirCallbacks) {
    auto& port = this->Port;
    port.Open();
    ASSERT_TRUE(port.IsOpen()) << (this->Errors.empty() ? "" : this->Errors.front());
    EXPECT_EQ(port.DCB().Flags, 0x1013u);
    EXPECT_EQ(port.RxThreshold(), 1);
    port.Open();  // closes first
    EXPECT_TRUE(port.IsOpen());
    port.Close();
    port.Close();  // already closed: nothing
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(this->Log, (std::vector<std::string>{"open", "close", "open", "close"}));
    EXPECT_TRUE(this->Errors.empty());
}

TYPED_TEST_P(SerialPortContract, OpenFailuresLeaveThePortClosed) {
    std::vector<TOpenFailure> cases = {{.Name = "number 0", .Path = "", .Text = ""}};
    for (const TOpenFailure& c : TypeParam::OpenFailures()) cases.push_back(c);
    for (const TOpenFailure& c : cases) {
        SCOPED_TRACE(c.Name);
        this->Errors.clear();
        this->Port.DevicePathResolver = [&](uint8_t) { return c.Path; };
        this->Port.SetDeviceNumber(c.Path.empty() ? 0 : 7);
        this->Port.Open();
        EXPECT_FALSE(this->Port.IsOpen());
        EXPECT_EQ(this->Errors, c.Text.empty() ? std::vector<std::string>{}
                                               : std::vector<std::string>{c.Text});
    }
    EXPECT_TRUE(this->Log.empty());
}

TYPED_TEST_P(SerialPortContract, RxDRaisedOnlyAtTheThresholdOnTheUiThread) {
    auto& port = this->Port;
    port.Open();
    ASSERT_TRUE(port.IsOpen());
    EXPECT_EQ(port.Write("\x55", 1, 7), 1);
    EXPECT_EQ(port.RxThreshold(), 7);
    EXPECT_TRUE(this->WaitFor([&] { return this->Logged("tx"); }));
    EXPECT_EQ(this->Rig.Received(), "\x55");

    this->Rig.Send("abc");
    ASSERT_TRUE(this->WaitFor([&] { return port.InQueCount() == 3; }));
    this->Rig.Pump.ProcessMessagesFor(300);  // time for a wrong RxD
    EXPECT_TRUE(this->RxCounts.empty());

    this->Rig.Send("defg");
    ASSERT_TRUE(this->WaitFor([&] { return !this->RxCounts.empty(); }));
    EXPECT_GE(this->RxCounts.front(), 7);
    EXPECT_TRUE(this->RxOnUiThread);

    char buffer[32];
    EXPECT_EQ(port.Read(buffer, sizeof buffer, false), 7);
    EXPECT_EQ(std::string(buffer, 7), "abcdefg");
    EXPECT_EQ(port.RxThreshold(), 1);
}

TYPED_TEST_P(SerialPortContract, BytesLeftUnreadAreNotReportedAgain) {
    this->Port.Open();
    this->Rig.Send("xy");
    ASSERT_TRUE(this->WaitFor([&] { return this->RxCounts.size() == 1; }));
    this->Rig.Pump.ProcessMessagesFor(200);  // the thread must wait for new bytes
    EXPECT_EQ(this->RxCounts, std::vector<int32_t>{2});
    this->Rig.Send("z");
    ASSERT_TRUE(this->WaitFor([&] { return this->RxCounts.size() == 2; }));
    EXPECT_EQ(this->RxCounts.back(), 3);
}

TYPED_TEST_P(SerialPortContract, ReadWaitsForTheFirstByteAtMost1500ms) {
    auto& port = this->Port;
    auto& pump = this->Rig.Pump;
    port.Open();
    char buffer[32];
    uint32_t start = pump.TickCount();
    EXPECT_EQ(port.Read(buffer, sizeof buffer, false), 0);
    EXPECT_GE(this->Elapsed(start), this->RanToTimeOutMs);

    this->Rig.Send("12345");
    ASSERT_TRUE(this->WaitFor([&] { return port.InQueCount() == 5; }));
    start = pump.TickCount();
    EXPECT_EQ(port.Read(buffer, sizeof buffer, true), 5);
    EXPECT_LT(this->Elapsed(start), this->RanToTimeOutMs);

    std::thread late([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        this->Rig.Send("!");
    });
    start = pump.TickCount();
    EXPECT_EQ(port.Read(buffer, sizeof buffer, false), 1);
    EXPECT_LT(this->Elapsed(start), this->RanToTimeOutMs) << "returned at the byte";
    late.join();
}

TYPED_TEST_P(SerialPortContract, ReplyTimerTicksFourTimesThenTimesOutAndWriteRestartsIt) {
    auto& port = this->Port;
    std::vector<std::string> ticks;
    port.OnTimer = [&](kv::TSerialPort&) { ticks.push_back("t"); };
    port.OnTimerOut = [&](kv::TSerialPort&) { ticks.push_back("out"); };
    auto timedOut = [&] { return !ticks.empty() && ticks.back() == "out"; };
    const std::vector<std::string> fourTicksThenOut = {"t", "t", "t", "t", "out"};
    port.Open();
    port.Write("a", 1, 1);
    ASSERT_TRUE(this->WaitFor(timedOut));
    EXPECT_EQ(ticks, fourTicksThenOut);

    ticks.clear();
    port.Write("b", 1, 1);
    ASSERT_TRUE(this->WaitFor([&] { return ticks.size() >= 2; }));  // two ticks into the count
    ASSERT_FALSE(timedOut());
    ticks.clear();
    port.Write("c", 1, 1);  // the count starts again: four full ticks before the time-out
    ASSERT_TRUE(this->WaitFor(timedOut));
    EXPECT_EQ(ticks, fourTicksThenOut);
}

TYPED_TEST_P(SerialPortContract, DispatchedRxDStopsTheReplyTimerUnassignedDoesNot) {
    auto& port = this->Port;
    int ticks = 0;
    port.OnTimer = [&](kv::TSerialPort&) { ++ticks; };
    port.Open();
    port.Write("?", 1, 1);
    this->Rig.Send("!");
    ASSERT_TRUE(this->WaitFor([&] { return !this->RxCounts.empty(); }));
    const int ticksBeforeRx = ticks;  // none unless the reply took a whole tick to come
    this->Rig.Pump.ProcessMessagesFor(800);
    EXPECT_EQ(ticks, ticksBeforeRx);

    port.OnRxD = nullptr;
    char buffer[4];
    port.Read(buffer, sizeof buffer, false);
    const int ticksUnassigned = ticks;
    port.Write("?", 1, 1);
    this->Rig.Send("!");
    EXPECT_TRUE(this->WaitFor([&] { return ticks > ticksUnassigned; }));
}

TYPED_TEST_P(SerialPortContract, WriteThatCannotCompleteIn2000msReturnsZero) {
    auto& port = this->Port;
    port.Open();
    const std::string big(1 << 20, 'x');  // far more than the line takes while nobody reads
    const uint32_t start = this->Rig.Pump.TickCount();
    EXPECT_EQ(port.Write(big.data(), int32_t(big.size()), 3), 0);
    EXPECT_GE(this->Elapsed(start), 1900u);
    EXPECT_LT(this->Elapsed(start), 30000u) << "hung";
    EXPECT_EQ(port.RxThreshold(), 3);
}

TYPED_TEST_P(SerialPortContract, SettingsWhileOpen) {
    auto& port = this->Port;
    port.Open();
    ASSERT_TRUE(port.IsOpen());
    port.SetDeviceNumber(this->PortNumber);  // the same value: nothing
    EXPECT_TRUE(this->Errors.empty());

    struct TCase {
        std::string Name;
        std::function<void()> Assign;
        std::string Text;  // empty: nothing reported
        std::function<bool()> Stored;
    };
    const TCase cases[] = {
        {.Name = "number", .Assign = [&] { port.SetDeviceNumber(6); },
         .Text = kv::port_texts::NumberWhileOpen,
         .Stored = [&] { return port.DeviceNumber() == this->PortNumber; }},  // refused
        {.Name = "events", .Assign = [&] { port.SetMonitorEvents(kv::AllCommEvents); },
         .Text = kv::port_texts::EventsWhileOpen,
         .Stored = [&] { return port.MonitorEvents() == kv::AllCommEvents; }},
        {.Name = "read buffer", .Assign = [&] { port.SetReadBufSize(1024); },
         .Text = kv::port_texts::ReadBufWhileOpen,
         .Stored = [&] { return port.ReadBufSize() == 1024; }},
        {.Name = "write buffer", .Assign = [&] { port.SetWriteBufSize(512); },
         .Text = kv::port_texts::WriteBufWhileOpen,
         .Stored = [&] { return port.WriteBufSize() == 512; }},
        {.Name = "stop bits", .Assign = [&] { port.SetStopbits(kv::sb15); },
         .Text = kv::BitsCombinationText(kv::da8, kv::sb15),
         .Stored = [&] { return port.DCB().StopBits == kv::sb15; }},  // applied all the same
        {.Name = "DTR", .Assign = [&] { port.SetDTR(1); },
         .Text = TypeParam::ModemLines ? "" : kv::port_texts::DtrFailed,
         .Stored = [&] { return port.DTRState() == (TypeParam::ModemLines ? 1 : 0); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        this->Errors.clear();
        c.Assign();
        EXPECT_EQ(this->Errors, c.Text.empty() ? std::vector<std::string>{}
                                               : std::vector<std::string>{c.Text});
        EXPECT_TRUE(c.Stored());
    }

    if (TypeParam::LineChangesWhileOpen) {
        this->Errors.clear();
        port.SetStopbits(kv::sb10);
        port.SetBaudRate(kv::cbr115200);
        port.SetParity(kv::paNone);
        EXPECT_EQ(this->Errors, std::vector<std::string>{});
        EXPECT_EQ(port.DCB().BaudRate, 115200u);  // applied at once
        EXPECT_EQ(this->Rig.LineRate(), 115200u);
        EXPECT_EQ(port.DCB().Flags, 0x1011u);
    }
    port.SetCharsTimeOut(250);
    EXPECT_EQ(port.Timeouts().ReadTotalTimeoutConstant, 45000u);
    EXPECT_TRUE(port.IsOpen());
}

// A rate is either in force on the line or reported; never silently another.
TYPED_TEST_P(SerialPortContract, EveryRateIsInForceOrReportedAndTheLineIsRaw) {
    auto& port = this->Port;
    for (kv::TBaudRate rate = kv::cbr110; rate <= kv::cbr256000; rate = kv::TBaudRate(rate + 1)) {
        SCOPED_TRACE(kv::BaudRateBits(rate));
        this->Errors.clear();
        port.SetBaudRate(rate);
        port.Open();
        ASSERT_TRUE(port.IsOpen());
        if (this->Errors.empty())
            EXPECT_EQ(this->Rig.LineRate(), kv::BaudRateBits(rate));
        else
            EXPECT_EQ(this->Errors, std::vector<std::string>{kv::port_texts::ConfigFailed});
        // Raw: no echo towards the device, no CR translation, no line buffering.
        this->Rig.Send("a\r");
        this->WaitFor([&] { return port.InQueCount() == 2; });
        char buffer[8];
        EXPECT_EQ(port.Read(buffer, sizeof buffer, false), 2);
        EXPECT_EQ(std::string(buffer, 2), "a\r");
        EXPECT_EQ(this->Rig.Received(), "");
        port.Close();
    }
}

TYPED_TEST_P(SerialPortContract, CloseWritesBackTheRateFoundAtOpen) {
    this->Rig.SetLineRate(4800);
    this->Port.Open();
    ASSERT_TRUE(this->Port.IsOpen());
    EXPECT_EQ(this->Rig.LineRate(), 2400u);
    this->Port.Close();
    EXPECT_EQ(this->Rig.LineRate(), 4800u);
}

TYPED_TEST_P(SerialPortContract, OneEventMaskDispatchesReceivedBytesBeforeTheEmptiedOutput) {
    // Input is not watched, so the waiting byte rides along with the transmit-empty event.
    this->Port.SetMonitorEvents({kv::evTxEmpty});
    this->Port.Open();
    this->Rig.Send("r");
    ASSERT_TRUE(this->WaitFor([&] { return this->Port.InQueCount() == 1; }));
    this->Rig.Pump.ProcessMessagesFor(200);  // time for a wrong RxD
    EXPECT_EQ(this->Log, std::vector<std::string>{"open"});
    this->Port.Write("t", 1, 1);
    ASSERT_TRUE(this->WaitFor([&] { return this->Log.size() == 3; }));
    EXPECT_EQ(this->Log, (std::vector<std::string>{"open", "rx", "tx"}));
}

TYPED_TEST_P(SerialPortContract, PurgeInDiscardsWhatWaits) {
    auto& port = this->Port;
    port.Open();
    this->Rig.Send("hello");
    ASSERT_TRUE(this->WaitFor([&] { return port.InQueCount() == 5; }));
    port.PurgeIn();
    EXPECT_EQ(port.InQueCount(), 0u);
    char buffer[8];
    EXPECT_EQ(port.Read(buffer, sizeof buffer, false), 0);
}

TYPED_TEST_P(SerialPortContract, VanishedDeviceEndsInItsTextAndThePortCanBeOpenedAgain) {
    auto& port = this->Port;
    port.Open();
    ASSERT_TRUE(port.IsOpen());
    std::thread pull([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        this->Rig.Vanish();
    });
    char buffer[8];
    const uint32_t start = this->Rig.Pump.TickCount();
    EXPECT_EQ(port.Read(buffer, sizeof buffer, false), 0);  // the device goes in mid-wait
    EXPECT_LT(this->Elapsed(start), 30000u) << "hung";
    pull.join();
    ASSERT_TRUE(this->WaitFor([&] { return !this->Errors.empty(); }));
    EXPECT_EQ(this->Errors, std::vector<std::string>{kv::port_texts::Vanished});
    EXPECT_EQ(this->Codes, std::vector<kv::TDeviceError>{kv::deGone});

    // Everything after returns at once and does nothing.
    const uint32_t after = this->Rig.Pump.TickCount();
    EXPECT_EQ(port.Write("x", 1, 1), 0);
    EXPECT_EQ(port.Read(buffer, sizeof buffer, false), 0);
    EXPECT_EQ(port.InQueCount(), 0u);
    EXPECT_LT(this->Elapsed(after), this->RanToTimeOutMs) << "a call waited for the device";
    EXPECT_TRUE(port.IsOpen());
    port.Close();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(this->Log.back(), "close");

    this->Rig.Renew();
    port.Open();
    EXPECT_TRUE(port.IsOpen());
    this->Rig.Send("ok");
    EXPECT_TRUE(this->WaitFor([&] { return !this->RxCounts.empty(); }));
    EXPECT_EQ(this->Errors.size(), 1u);
}

TYPED_TEST_P(SerialPortContract, CloseCompletesWhileTheThreadWaitsInAHandOver) {
    this->Port.Open();
    this->Rig.Send("abc");
    // Not processing messages: the thread finds the bytes and blocks in its hand-over.
    ASSERT_TRUE(this->WaitForBlockedHandOver());
    this->Port.Close();
    EXPECT_FALSE(this->Port.IsOpen());
    // The pending dispatch ran during Close, before the device was closed.
    EXPECT_EQ(this->Log, (std::vector<std::string>{"open", "rx", "close"}));
}

TYPED_TEST_P(SerialPortContract, CloseFromInsideACallbackDoesNotDeadlock) {
    auto& port = this->Port;
    port.OnRxD = [this](kv::TSerialPort& sender, int32_t) {
        this->Log.push_back("rx");
        sender.Close();
    };
    port.Open();
    this->Rig.Send("!");
    ASSERT_TRUE(this->WaitFor([&] { return !port.IsOpen(); }));
    EXPECT_EQ(this->Log, (std::vector<std::string>{"open", "rx", "close"}));
    port.Open();  // reopening inside or after the retired thread's hand-over works
    EXPECT_TRUE(port.IsOpen());
    this->Rig.Send("?");
    EXPECT_TRUE(this->WaitFor([&] { return this->Log.size() == 6; }));
}

TYPED_TEST_P(SerialPortContract, OpenFromACallbackInsideClosesWaitOpensAfterTheClose) {
    auto& port = this->Port;
    // A hang here is the fault: end the test instead of the whole run.
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 600 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!done) {
            std::fprintf(stderr, "Close did not return\n");
            std::abort();
        }
    });
    bool reopenAsked = false;
    port.OnRxD = [&](kv::TSerialPort& sender, int32_t) {
        this->Log.push_back("rx");
        if (std::exchange(reopenAsked, true)) return;
        sender.Open();
        this->Log.push_back(sender.IsOpen() ? "still open" : "closed");
    };
    port.Open();
    this->Rig.Send("abc");
    // Not processing messages: the thread finds the bytes and blocks in its hand-over.
    EXPECT_TRUE(this->WaitForBlockedHandOver());
    port.Close();
    done = true;
    watchdog.join();
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(this->Log, (std::vector<std::string>{"open", "rx", "still open", "close", "open"}));
    this->Rig.Send("!");
    EXPECT_TRUE(this->WaitFor([&] { return this->Log.back() == "rx"; }));
    EXPECT_TRUE(this->Errors.empty());
}

TYPED_TEST_P(SerialPortContract, ReadInsideACallbackReturnsWhenTheBytesCome) {
    std::string got;
    uint32_t waited = 0;
    int calls = 0;
    this->Port.OnRxD = [&](kv::TSerialPort& sender, int32_t) {
        if (++calls == 1) return;  // the first byte stays unread
        char buffer[8];
        got.append(buffer, size_t(sender.Read(buffer, sizeof buffer, false)));
        std::thread late([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            this->Rig.Send("c");
        });
        const uint32_t start = this->Rig.Pump.TickCount();
        got.append(buffer, size_t(sender.Read(buffer, sizeof buffer, false)));
        waited = this->Elapsed(start);
        late.join();
    };
    this->Port.Open();
    this->Rig.Send("a");
    ASSERT_TRUE(this->WaitFor([&] { return calls == 1; }));
    this->Rig.Pump.ProcessMessagesFor(100);
    this->Rig.Send("b");
    ASSERT_TRUE(this->WaitFor([&] { return calls == 2; }));
    EXPECT_EQ(got, "abc");
    EXPECT_LT(waited, this->RanToTimeOutMs);  // not the read's whole 1500 ms
}

REGISTER_TYPED_TEST_SUITE_P(SerialPortContract, OpenCloseAndReopenRaiseTheirCallbacks,
                            OpenFailuresLeaveThePortClosed,
                            RxDRaisedOnlyAtTheThresholdOnTheUiThread,
                            BytesLeftUnreadAreNotReportedAgain,
                            ReadWaitsForTheFirstByteAtMost1500ms,
                            ReplyTimerTicksFourTimesThenTimesOutAndWriteRestartsIt,
                            DispatchedRxDStopsTheReplyTimerUnassignedDoesNot,
                            WriteThatCannotCompleteIn2000msReturnsZero, SettingsWhileOpen,
                            EveryRateIsInForceOrReportedAndTheLineIsRaw,
                            CloseWritesBackTheRateFoundAtOpen,
                            OneEventMaskDispatchesReceivedBytesBeforeTheEmptiedOutput,
                            PurgeInDiscardsWhatWaits,
                            VanishedDeviceEndsInItsTextAndThePortCanBeOpenedAgain,
                            CloseCompletesWhileTheThreadWaitsInAHandOver,
                            CloseFromInsideACallbackDoesNotDeadlock,
                            OpenFromACallbackInsideClosesWaitOpensAfterTheClose,
                            ReadInsideACallbackReturnsWhenTheBytesCome);
