#pragma once
// The serial port component, on the system's serial device (link/SBCOMportDevice.h).
//
// TCustomComm holds the device and everything that configures the line: the typed settings,
// the control block and time-outs derived from them (link/CommConfig.h), the modem lines and the
// queue counts. TSBCOMPort adds opening and closing, the event thread, Write and Read, the
// dispatcher of comm events and the reply timer. Together they fulfil TSerialPort.
//
// Contract beyond TSerialPort:
// - Nothing throws; every failure goes to OnError with its code, the errno behind it and the
//   operator's text (link/SBCOMportTexts.h), and the operation simply ends. An empty OnError
//   makes failures silent. A failed Open says what the system shows: for no permission the
//   node, its group and the remedy; for a port held by another program that program's name and
//   PID when /proc shows them; for a missing node that it is missing.
// - Settings: while closed they are only stored. While open, BaudRate, Parity, Stopbits,
//   Databits, Options, FlowControl, XonChar and XoffChar are applied at once; CharsTimeOut at
//   once; ReadBufSize, WriteBufSize and MonitorEvents are stored with a complaint for the next
//   Open; a different DeviceNumber is refused.
// - The device path of DeviceNumber n is DevicePathResolver(n), or the port map's default rule
//   when no resolver is set. The termios found at Open (and its rate) is written back at Close.
// - A device that goes away while open (adapter pulled, hang-up) ends the event thread: OnError
//   gets the vanished-device text (deGone) once, as soon as the thread sees it, and every later operation returns at once with nothing
//   done until Close; Close and a later Open work.
// - The line is raw from Open on, whatever later fails while configuring. Rates without a
//   termios speed (14400, 56000, 128000, 256000) are set through the kernel's arbitrary-rate
//   interface; a rate the driver fails, or answers with one more than 2 % off, gives the
//   configuration text. Parity errors keep their byte and are reported as line errors (from the
//   driver's counters, on drivers that keep them).
// - Close lets the output drain, at most as long as the queued bytes take at the line's rate
//   (and never over 2 s), then discards what is left, and only then restores the line settings
//   found at Open, so no tail goes out at the restored rate.
// - What termios cannot express is left out: the queue sizes, the XON/XOFF limits, the
//   DTR/RTS control modes, null stripping and abort-on-error are not carried to the device, and
//   evRxFlag is never raised. Hardware flow control is CRTSCTS.
// - Reply timer: every Write starts it (600 ms, limit 3); OnTimer fires on each tick, and after
//   the fourth OnTimer the timer stops and OnTimerOut fires. A dispatched OnRxD, the next Write
//   and Close stop it.
//
// Threading: every operation on the UI thread (the thread that runs the pump). The pump must hand
// over across threads (TQtPump); a single-threaded test pump would run callbacks on the event
// thread. One event thread per open port waits on the device and a wake event (TEventPoll) and
// hands each event to the UI thread with TMessagePump::Synchronize, waiting until the dispatcher
// and every callback it calls have returned; callbacks therefore run on the UI thread, one at a
// time, whenever it processes messages. Close waits for the thread while running its pending
// hand-overs (TMessagePump::CheckSynchronize); called from inside a callback, it stops the thread
// without waiting and reaps it later, so it never dead-locks. Open called from a callback that
// runs inside Close's wait is carried out when that Close has finished (after its OnClose).

#include "link/CommConfig.h"
#include "link/SBCOMportDevice.h"
#include "link/SerialPort.h"
#include "platform/MessagePump.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kv {

class TCommEventThread;

class TCustomComm : public TSerialPort {
public:
    explicit TCustomComm(TMessagePump& pump);
    ~TCustomComm() override;
    TCustomComm(const TCustomComm&) = delete;
    TCustomComm& operator=(const TCustomComm&) = delete;

    uint8_t DeviceNumber() const override { return FDeviceNumber; }
    void SetDeviceNumber(uint8_t number) override;
    TBaudRate BaudRate() const override { return FSettings.BaudRate; }
    void SetBaudRate(TBaudRate rate) override;
    TLatencyResult LowLatency() const override { return FLatency; }
    uint8_t EventChar() const override { return FEventChar; }
    void SetEventChar(uint8_t byte) override;
    TParity Parity() const { return FSettings.Parity; }
    void SetParity(TParity parity);
    TStopbits Stopbits() const { return FSettings.Stopbits; }
    void SetStopbits(TStopbits stopbits);
    TDatabits Databits() const { return FSettings.Databits; }
    void SetDatabits(TDatabits databits);
    uint32_t ReadBufSize() const { return FSettings.ReadBufSize; }
    void SetReadBufSize(uint32_t size);
    uint32_t WriteBufSize() const { return FWriteBufSize; }
    void SetWriteBufSize(uint32_t size);
    uint32_t CharsTimeOut() const { return FCharsTimeOut; }
    void SetCharsTimeOut(uint32_t ms);
    TCommOptions Options() const { return FSettings.Options; }
    void SetOptions(TCommOptions options);
    TFlowControl FlowControl() const { return FSettings.FlowControl; }
    void SetFlowControl(TFlowControl flow);
    uint8_t XonChar() const { return FSettings.XonChar; }
    void SetXonChar(uint8_t c);
    uint8_t XoffChar() const { return FSettings.XoffChar; }
    void SetXoffChar(uint8_t c);

    // Maps a port number to its device path; read at every Open.
    std::function<std::string(uint8_t number)> DevicePathResolver;
    std::string DevicePath() const;

    bool IsOpen() const override { return FDevice.IsOpen(); }
    uint32_t InQueCount() override;
    uint32_t OutQueCount() override;
    void PurgeIn() override;
    void PurgeOut() override;

    void SetDTR(uint8_t on);
    void SetRTS(uint8_t on);
    void SetBreak(uint8_t on);
    void SetXonXoff(uint8_t on);
    void Lock() { FLock.lock(); }
    void Unlock() { FLock.unlock(); }

    uint8_t DTRState() const { return FDTRState; }
    uint8_t RTSState() const { return FRTSState; }
    uint8_t BreakState() const { return FBreakState; }
    uint8_t DCDState() const { return FDCDState; }
    uint8_t DSRState() const { return FDSRState; }
    uint8_t CTSState() const { return FCTSState; }
    uint8_t RingState() const { return FRingState; }

    // The control block and time-outs as last applied to the device.
    TDcb DCB() const;
    TCommTimeouts Timeouts() const;

    TNotifyEvent OnSignalDCD;
    TNotifyEvent OnSignalDSR;
    TNotifyEvent OnSignalCTS;
    TNotifyEvent OnSignalRing;

protected:
    friend class TCommEventThread;

    // Open and usable: not gone away.
    bool Usable() const { return IsOpen() && !FVanished; }
    void ReportError(TDeviceError code, const std::string& text, int error = 0);
    void Fire(const TNotifyEvent& event);

    // Opens the device of DevicePath; reports and returns false on failure.
    bool OpenDevice();
    // Lets the output leave the line (bounded by its rate), discards what is left, writes the
    // saved configuration back and closes the device.
    void CloseDevice();
    // Raw mode at the rate found, before anything else is configured.
    bool MakeLineRaw();
    void ApplyCommState();
    void ApplyTimeouts();
    // Reads the queue status and the errors flagged since the last call, clearing them.
    uint32_t ClearCommError(TComStat& stat);
    void RefreshLineStates();
    void ClearLineStates();
    void PurgeInput();
    // Tells the event thread to look at the device again now.
    void WakeEventThread() const { FWake.Signal(); }

    TMessagePump& FPump;
    TTtyDevice FDevice;
    TWakeEvent FWake;  // wakes the event thread: stop, output queued
    mutable std::recursive_mutex FLock;
    std::atomic<bool> FVanished{false};
    std::atomic<uint8_t> FRxThreshold{0};
    // Bytes taken out of the input queue by Read and the purges; lets the event thread tell new
    // arrivals from a queue that the UI thread emptied meanwhile.
    std::atomic<uint64_t> FConsumed{0};
    std::atomic<uint32_t> FLineBits{0};  // bit rate in force, for drain estimates
    TLatencyResult FLatency;             // the driver's answer at the last open (UI thread)
    uint8_t FEventChar = 0x06;           // the one-byte acknowledgement ends most replies
    // Error word and queue status as the dispatcher last read them (UI thread).
    uint32_t FErrors = 0;
    TComStat FComStat;

private:
    // Stores a line setting; when it changed, runs check (if any) and applies the line at once.
    template <typename T>
    void ChangeLine(T& field, T value, bool checkBits = false);
    bool SetModemLine(uint8_t on, uint8_t& state, bool (TTtyDevice::*set)(bool) const,
                      const char* failure);
    void ReadModemLinesAfterDtr();

    TLineSettings FSettings;
    uint8_t FDeviceNumber = 0;
    uint32_t FWriteBufSize = 2048;
    uint32_t FCharsTimeOut = 250;
    THostClass FHostVersion = hcOther;
    TDcb FDCB;
    TCommTimeouts FTimeouts;
    TLineCounters FErrorBase;
    uint8_t FDTRState = 0, FRTSState = 0, FBreakState = 0;
    std::atomic<uint8_t> FDCDState{0}, FDSRState{0}, FCTSState{0}, FRingState{0};
};

class TSBCOMPort : public TCustomComm {
public:
    explicit TSBCOMPort(TMessagePump& pump);
    ~TSBCOMPort() override;

    void Open() override;
    void Close() override;
    int32_t Write(const void* buffer, int32_t count, uint8_t rxThreshold) override;
    int32_t Read(void* buffer, int32_t count, bool processMessages) override;

    TCommEventType MonitorEvents() const { return FMonitorEvents; }
    void SetMonitorEvents(TCommEventType events);
    uint8_t RxThreshold() const { return FRxThreshold; }
    uint32_t TimerCount() const { return FTimerCount; }

    // The dispatcher: turns one event mask of the event thread into callbacks (UI thread only).
    void HandleCommEvent(TCommEventThread& sender, uint32_t eventMask);
    void EnableTimer(bool on);

    TNotifyEvent OnSignalBreak;
    TNotifyEvent OnSignalRxD;
    TNotifyEvent OnTimer;
    TNotifyEvent OnTimerOut;

private:
    bool StartThread();
    void StopThread();
    void WaitForThread(TCommEventThread& thread);
    void ReapRetired(bool wait);
    void TimerTick();
    size_t Send(const uint8_t* data, size_t count);
    size_t Receive(uint8_t* data, size_t count);
    bool Current(const TCommEventThread& sender) const;

    TCommEventType FMonitorEvents = AllCommEvents;
    std::unique_ptr<TPumpTimer> FReplyTimer;
    bool FTimerExists = false;
    uint32_t FTimerCount = 0;
    uint32_t FTimerLimit = 3;
    uint32_t FTimerInterval = 600;
    std::unique_ptr<TCommEventThread> FThread;
    // Threads stopped from inside one of their own hand-overs, joined once they have ended.
    std::vector<std::unique_ptr<TCommEventThread>> FRetired;
    bool FClosing = false;
    bool FReopen = false;  // Open was asked for while Close was running
    bool FDestroying = false;
    int FDispatchDepth = 0;
};

}  // namespace kv
