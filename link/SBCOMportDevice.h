#pragma once
// TTtyDevice: the one place where the port component meets the operating system's terminal
// device. Every call is a thin POSIX call; errno is translated here, once, into the few outcomes
// the component tells apart; above this file errno is only carried along for the trace.
//
// Threading: Open and Close on the UI thread while no other thread uses the device; the other
// calls from the UI thread and the port's event thread alike (the kernel serialises them; the
// component serialises configuration calls with its own lock).

#include "link/CommConfig.h"
#include "link/SerialPort.h"
#include "link/posix/PortLockFile.h"
#include "link/posix/PortOpeners.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <termios.h>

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
    bool Valid() const { return FFd >= 0; }
    void Signal() const;
    void Clear() const;
    int Handle() const { return FFd; }

private:
    int FFd = -1;
};

// Who holds a port that Open found busy, as far as the system tells.
struct TPortHolder {
    pid_t Pid = 0;          // 0: not known
    std::string Command;    // its command name
    std::string LockFile;   // the lock file that claims the port, when no process is known
};

class TTtyDevice {
public:
    TTtyDevice() = default;
    ~TTtyDevice();
    TTtyDevice(const TTtyDevice&) = delete;
    TTtyDevice& operator=(const TTtyDevice&) = delete;

    // Claims the port by the terminal programs' lock file first, then opens it without
    // becoming the controlling terminal and without waiting for carrier, takes it exclusively
    // (TIOCEXCL and an advisory lock), and reads the configuration found. Busy also when
    // another process merely has the node open, or holds exclusive mode that does not stop this
    // one (the superuser): Holder() then says who. The failure comes back with its code and
    // errno, without text.
    TPortError Open(const std::string& path, termios& found);
    // Gives up the claim; exclusive mode is cleared only when this object set it.
    void Close();
    const TPortHolder& Holder() const { return FHolder; }
    bool IsOpen() const { return FFd >= 0; }
    int Handle() const { return FFd; }

    bool GetConfig(termios& tio) const;
    TDeviceError SetConfig(const termios& tio) const;
    // Writes back the configuration found at Open, the rate included when termios had no speed
    // for it.
    void Restore(const termios& found) const;
    // Sets a rate termios has no speed for; deConfig when the driver fails it or falls back to
    // a rate too far from it.
    TPortError SetRate(uint32_t bits) const;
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
    // Requests the driver has answered with "not supported": not asked again until the next
    // Open, so a device without modem lines or error counters costs no calls per event.
    enum TUnsupported : uint8_t { unLsr = 1, unCounters = 2, unModem = 4 };
    bool Supported(TUnsupported request) const { return (FUnsupported & request) == 0; }
    // Remembers request as unsupported when the failed call says so; returns false.
    bool Refused(TUnsupported request) const;

    // Takes the open descriptor exclusively; busy when someone else has it.
    TPortError Claim(int fd, const std::string& path);
    TPortError Busy(const std::optional<TNodeOpener>& opener);

    int FFd = -1;
    bool FExclusiveOurs = false;
    TPortLockFile FLockFile;
    TPortHolder FHolder;
    std::optional<uint32_t> FFoundRate;
    mutable std::atomic<uint8_t> FUnsupported{0};
};

// Waits for what the event thread reacts to: new input on a device, the wake event, the device
// going away, a time-out. Input is edge-triggered: bytes once reported do not wake the wait again
// while they lie unread, only new ones do, so the line settings never need re-arming and unread
// input costs no calls.
class TEventPoll {
public:
    TEventPoll() = default;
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
    int FFd = -1;
    int FWakeFd = -1;
};

}  // namespace kv
