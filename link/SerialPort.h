#pragma once
// TSerialPort: the operations and callbacks through which the update engine, the framed packet
// protocol and the main window talk to a device. Two implementations stand behind it: the real
// component TSBCOMPort (termios and an event thread) and the device simulator's port.
//
// Contract (what every caller relies on):
// - Open closes the port if it is open, then opens the device of DeviceNumber (1..255; 0 = none)
//   and applies every setting; OnOpen on success. A failure leaves the port closed and is
//   reported through OnError only. No operation ever throws.
// - Close: nothing when closed; otherwise stops event delivery, closes the device, OnClose.
// - Write hands Count bytes to the driver and waits at most 2000 ms for the write to complete;
//   sets RxThreshold; lets pending messages run once (callbacks may run inside Write).
// - Read: when processMessages, first lets pending messages run once; then reads at most Count
//   bytes. With CharsTimeOut 0 it returns at once with what is waiting, or, when nothing waits,
//   with the first byte that arrives, or with 0 after 1500 ms. Sets RxThreshold back to 1.
// - InQueCount / OutQueCount: bytes waiting to be read / not yet sent; 0 when closed.
// - PurgeIn / PurgeOut discard the input / output queue and abort a pending read / write.
// - BaudRate takes effect at once when open. A DeviceNumber that differs while open is refused
//   with an OnError text and changes nothing.
//
// Callbacks: a callback left empty is not called; each call site reads the callback at the moment
// it calls, so the owner may reassign it at any time. OnRxD(Count) is raised when bytes were
// received and at least RxThreshold are waiting (Count = bytes waiting, never below
// RxThreshold); the next OnRxD only after the previous one has returned. OnTxD when the output
// queue has drained. OnRxD and OnTxD are raised only while the port is open.
//
// Threading: every operation on the UI thread; every callback on the UI thread, one at a time,
// in the order the events happened, whenever the UI thread processes messages (its loop, inside
// Write, inside Read when asked, inside any wait of the caller that processes messages).

#include <cstdint>
#include <functional>
#include <string>

namespace kv {

// The line rates; the ordinal is the index into the rate table.
enum TBaudRate : uint8_t {
    cbr110, cbr300, cbr600, cbr1200, cbr2400, cbr4800, cbr9600, cbr14400,
    cbr19200, cbr38400, cbr56000, cbr57600, cbr115200, cbr128000, cbr256000
};

// Bits per second of a rate.
uint32_t BaudRateBits(TBaudRate rate);

// What went wrong, as far as a caller needs to tell cases apart (a tool maps it to its exit
// status); the operator reads the text.
enum TDeviceError : uint8_t {
    deNone,
    deNoDevice,   // no such device node, or nothing behind it
    deAccess,     // permission denied
    deBusy,       // another program holds the port
    deNotTty,     // the path is not a terminal device
    deGone,       // the device went away (I/O error, hang-up)
    deConfig,     // the line cannot be configured as asked
    deWhileOpen,  // a setting that cannot change while the port is open
    deLine,       // line errors flagged on received bytes (parity, framing, overrun)
    deControl,    // a modem or flow-control line could not be set
    deConsole,    // the kernel's console: never opened
    deOther
};

// One failure as OnError reports it: the code, the system's errno where one caused it (0
// otherwise; for the trace), and the operator's text (UTF-8, lines end in CR LF).
struct TPortError {
    TDeviceError Code = deOther;
    int Errno = 0;
    std::string Text;
};

// What the driver answered when the port, opening, asked it for its lowest reply latency (a USB
// adapter otherwise holds received bytes back until its latency timer runs out).
enum TLatencyAnswer : uint8_t {
    laNotAsked,    // the port has not been opened yet
    laAccepted,    // the driver took the request; it is given back at Close
    laAlreadyLow,  // it was in force already; nothing to give back
    laRefused,     // the driver has no such setting (a pseudo-terminal) or refused it
};

struct TLatencyResult {
    TLatencyAnswer Answer = laNotAsked;
    int Errno = 0;  // the system's error code of a refusal, 0 otherwise
};

// "accepted", "already low", "refused", "not asked": for the trace and the flasher's report.
const char* LatencyWord(TLatencyAnswer answer);

class TSerialPort {
public:
    using TNotifyEvent = std::function<void(TSerialPort& sender)>;
    using TRxCharEvent = std::function<void(TSerialPort& sender, int32_t count)>;
    using TErrorEvent = std::function<void(TSerialPort& sender, const TPortError& error)>;

    virtual ~TSerialPort() = default;

    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual int32_t Write(const void* buffer, int32_t count, uint8_t rxThreshold) = 0;
    virtual int32_t Read(void* buffer, int32_t count, bool processMessages) = 0;
    virtual uint32_t InQueCount() = 0;
    virtual uint32_t OutQueCount() = 0;
    virtual void PurgeIn() = 0;
    virtual void PurgeOut() = 0;

    virtual TBaudRate BaudRate() const = 0;
    virtual void SetBaudRate(TBaudRate rate) = 0;
    virtual uint8_t DeviceNumber() const = 0;
    virtual void SetDeviceNumber(uint8_t number) = 0;
    // What the driver answered at the last Open; a port without a driver asks nothing.
    virtual TLatencyResult LowLatency() const { return {}; }
    // The byte that ends the replies awaited from now on (0x06 until set): a driver that honours
    // an event character passes what it holds on as soon as that byte arrives. Kept across
    // opens; nothing changes on a driver or system without one.
    virtual uint8_t EventChar() const { return 0x06; }
    virtual void SetEventChar(uint8_t) {}

    TRxCharEvent OnRxD;
    TNotifyEvent OnTxD;
    TNotifyEvent OnOpen;
    TNotifyEvent OnClose;
    TErrorEvent OnError;
};

}  // namespace kv
