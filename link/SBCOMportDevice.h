#pragma once
// TTtyDevice: the one place where the port component meets the operating system's serial
// device. Each system implements it in its own folder (link/posix: a terminal device and termios;
// link/win32: a comm handle and its control block); every call is a thin system call, and the
// system's error code is translated there, once, into the few outcomes the component tells
// apart; above that file the code is only carried along for the trace. What the device was set
// to before Open is kept inside the device, in the system's own terms, for Restore.
//
// Threading: Open and Close on the UI thread while no other thread uses the device; the other
// calls from the UI thread and the port's event thread alike (the kernel serialises them; the
// component serialises configuration calls with its own lock).

#include "link/CommConfig.h"
#include "link/SerialPort.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kv {

// Modem lines as last read.
struct TModemLines {
    bool Cts = false, Dsr = false, Dcd = false, Ring = false;
};

struct TIoResult {
    size_t Count = 0;     // bytes moved
    bool Gone = false;    // the device went away
};

enum TWaitResult : uint8_t { wrReady, wrTimeout, wrGone };

// A wake-up signal another thread can give to a thread blocked in TEventPoll::Wait.
class TWakeEvent {
public:
    TWakeEvent();
    ~TWakeEvent();
    TWakeEvent(const TWakeEvent&) = delete;
    TWakeEvent& operator=(const TWakeEvent&) = delete;
    bool Valid() const;
    void Signal() const;
    void Clear() const;

private:
    friend class TEventPoll;
    std::intptr_t FHandle;  // the system's object: an eventfd, an event handle
};

// Who holds a port that Open found busy, as far as the system tells.
struct TPortHolder {
    int Pid = 0;            // 0: not known
    std::string Command;    // its command name
    std::string LockFile;   // the lock file that claims the port, when no process is known
};

class TTtyDevice {
public:
    TTtyDevice();
    ~TTtyDevice();
    TTtyDevice(const TTtyDevice&) = delete;
    TTtyDevice& operator=(const TTtyDevice&) = delete;

    // Opens the port exclusively (on a terminal: without becoming the controlling terminal and
    // without waiting for carrier; first claiming it by the terminal programs' lock file), and
    // keeps the configuration found for Restore. Busy also when another process merely has the
    // node open, or holds exclusive mode that does not stop this one (the superuser): Holder()
    // then says who, as far as the system tells. The kernel's console is never opened
    // (deConsole). The failure comes back with its code and the system's error code, without
    // text.
    TPortError Open(const std::string& path);
    // Gives up the claim; exclusive mode is cleared only when this object set it.
    void Close();
    bool IsOpen() const;
    const TPortHolder& Holder() const { return FHolder; }

    // Raw mode at the rate found, receiver on, modem lines ignored for carrier, no time-outs:
    // the line before anything else is configured.
    bool MakeRaw() const;
    // Carries the control block to the line: character size, parity, stop bits, flow control,
    // XON/XOFF characters and the rate. deConfig when the driver fails the rate or falls back to
    // one too far from it (RateHonoured).
    TDeviceError Configure(const TDcb& dcb) const;
    // Writes back the configuration found at Open, the rate included.
    void Restore() const;
    // Asks the driver to pass received bytes on at once: on Linux its low-latency flag; on
    // Windows eventChar as the event character (the last byte of the reply awaited), on which
    // an adapter's driver that honours it sends what it holds without waiting for its timer.
    // A refusal changes nothing. GiveBackLatency, before Restore, undoes only what this asked.
    TLatencyResult AskLowLatency(uint8_t eventChar);
    // A new event character while open, where the system has one; given back as above.
    void SetEventChar(uint8_t eventChar);
    void GiveBackLatency();
    // Waits until the output has left the line or limitMs has passed, whichever is first.
    void Drain(uint32_t limitMs) const;

    std::optional<uint32_t> InQue() const;
    std::optional<uint32_t> OutQue() const;
    // True when the transmitter has shifted out its last bit, or when the driver cannot tell
    // (pseudo-terminals).
    bool TransmitterEmpty() const;
    void FlushInput() const;
    void FlushOutput() const;

    bool SetDtr(bool on) const;
    bool SetRts(bool on) const;
    bool SetBreak(bool on) const;
    // Acts as if XON (true) or XOFF (false) had been received: resumes or suspends output.
    bool ResumeOutput(bool on) const;
    std::optional<TModemLines> ModemLines() const;
    std::optional<TLineCounters> Counters() const;

    TIoResult Read(void* buffer, size_t count) const;
    TIoResult Write(const void* buffer, size_t count) const;
    TWaitResult WaitReadable(int timeoutMs) const;
    TWaitResult WaitWritable(int timeoutMs) const;

private:
    friend class TEventPoll;
    // The system's handle, the configuration found at Open and what the driver has refused.
    struct TState;
    std::unique_ptr<TState> FState;
    TPortHolder FHolder;
    // What AskLowLatency changed: whether to give it back, and the event character found.
    struct TLatencyKeep {
        bool Ours = false;
        uint8_t Found = 0;
    } FLatencyKeep;
};

// The operator's text for an Open that failed with error on path, in the system's terms (the
// component's texts, link/SBCOMportTexts.h). UI thread.
// holder: who holds a busy port, as Open found it.
std::string OpenFailureText(TDeviceError error, const std::string& path, const TPortHolder& holder = {});

// Waits for what the event thread reacts to: new input on a device, the wake event, the device
// going away, a time-out. Input is edge-triggered: bytes once reported do not wake the wait again
// while they lie unread, only new ones do, so the line settings never need re-arming and unread
// input costs no calls.
class TEventPoll {
public:
    TEventPoll();
    ~TEventPoll();
    TEventPoll(const TEventPoll&) = delete;
    TEventPoll& operator=(const TEventPoll&) = delete;

    // False when the wait cannot be set up.
    bool Watch(const TTtyDevice& device, const TWakeEvent& wake);

    struct TResult {
        bool Input = false;  // new bytes came since the last wait
        bool Woken = false;  // the wake event was signalled (and is left set)
        bool Gone = false;   // the device went away, or the wait failed
    };
    // timeoutMs -1: no limit.
    TResult Wait(int timeoutMs) const;

private:
    struct TState;  // the system's waiting object and what it watches
    std::unique_ptr<TState> FState;
};

}  // namespace kv
