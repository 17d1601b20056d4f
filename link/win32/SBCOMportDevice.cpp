// The serial device on Win32: a comm handle opened for overlapped I/O, its control block and
// time-outs, the driver's queues and modem lines, and the comm event wait of the event thread.
#include "link/SBCOMportDevice.h"

#include "link/win32/SBCOMportWin32.h"
#include "platform/win32/WideText.h"

#include <windows.h>

#include <algorithm>
#include <mutex>

namespace kv {

namespace {

constexpr DWORD FoundConfigSize = sizeof(COMMCONFIG);
// A read of bytes already waiting ends at once; this only bounds a driver that does not.
constexpr DWORD ReadWaitMs = 1000;
// How much later than its time-out a waiting read is cancelled.
constexpr DWORD CancelMarginMs = 50;
// How often the event wait asks the driver whether the device is still there: wine does not end
// a comm event wait when its device goes.
constexpr DWORD ProbeMs = 500;
constexpr DWORD FailedWaitRestMs = 10;
// Everything the event thread reacts to; modem-line changes only make it look sooner.
constexpr DWORD WatchedEvents =
    EV_RXCHAR | EV_TXEMPTY | EV_ERR | EV_BREAK | EV_CTS | EV_DSR | EV_RLSD | EV_RING;

HANDLE AsHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

// Returns at once with what waits; writes without a driver time-out (Write bounds its wait).
COMMTIMEOUTS Immediate() { return {MAXDWORD, 0, 0, 0, 0}; }

// Returns what waits at once, or else the first byte within ms.
COMMTIMEOUTS FirstByteWithin(DWORD ms) { return {MAXDWORD, MAXDWORD, ms, 0, 0}; }

// One overlapped operation's control block with its own event, reset before each use.
class TOverlapped {
public:
    TOverlapped() { FBlock.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr); }
    ~TOverlapped() {
        if (FBlock.hEvent) CloseHandle(FBlock.hEvent);
    }
    TOverlapped(const TOverlapped&) = delete;
    TOverlapped& operator=(const TOverlapped&) = delete;
    bool Valid() const { return FBlock.hEvent != nullptr; }
    OVERLAPPED* Fresh() {
        ResetEvent(FBlock.hEvent);
        FBlock.Internal = FBlock.InternalHigh = 0;
        FBlock.Offset = FBlock.OffsetHigh = 0;
        return &FBlock;
    }
    OVERLAPPED* Block() { return &FBlock; }
    HANDLE Event() const { return FBlock.hEvent; }

private:
    OVERLAPPED FBlock{};
};

void Fold(DWORD errors, TLineCounters& counters) {
    if (errors & CE_RXOVER) ++counters.BufOverrun;
    if (errors & CE_OVERRUN) ++counters.Overrun;
    if (errors & CE_RXPARITY) ++counters.Parity;
    if (errors & CE_FRAME) ++counters.Frame;
    if (errors & CE_BREAK) ++counters.Break;
}

void SetFlags(DCB& d, uint32_t flags) {
    auto bit = [flags](uint32_t f) -> DWORD { return (flags & f) != 0; };
    d.fBinary = bit(dfBinary);
    d.fParity = bit(dfParity);
    d.fOutxCtsFlow = bit(dfOutxCtsFlow);
    d.fOutxDsrFlow = bit(dfOutxDsrFlow);
    d.fDtrControl = (flags >> 4) & 3;
    d.fDsrSensitivity = bit(dfDsrSensitivity);
    d.fTXContinueOnXoff = bit(dfTxContinueOnXoff);
    d.fOutX = bit(dfOutX);
    d.fInX = bit(dfInX);
    d.fErrorChar = bit(dfErrorChar);
    d.fNull = bit(dfNull);
    d.fRtsControl = (flags >> 12) & 3;
    d.fAbortOnError = bit(dfAbortOnError);
}

}  // namespace

TDeviceError Translate(uint32_t error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH: case ERROR_BAD_UNIT:
            return deNoDevice;
        // Nobody is refused a COM port for want of rights: the port is someone else's.
        case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: case ERROR_BUSY:
            return deBusy;
        case ERROR_INVALID_FUNCTION: case ERROR_NOT_SUPPORTED: case ERROR_INVALID_HANDLE:
            return deNotTty;
        case ERROR_DEVICE_NOT_CONNECTED: case ERROR_DEV_NOT_EXIST: case ERROR_DEVICE_REMOVED:
        case ERROR_BAD_COMMAND: case ERROR_GEN_FAILURE:
        case ERROR_NOT_READY: case ERROR_BROKEN_PIPE:
            return deGone;
        default:
            return deOther;
    }
}

namespace {

// Once the port is open, a refused access too means the device went: it is what a USB serial
// driver answers after its adapter was pulled.
bool GoneWith(uint32_t error) {
    return Translate(error) == deGone || error == ERROR_ACCESS_DENIED;
}

}  // namespace

std::wstring CommDeviceName(const std::string& path) {
    const std::wstring wide = WideText(path);
    return wide.rfind(L"\\\\", 0) == 0 ? wide : L"\\\\.\\" + wide;
}

struct TTtyDevice::TState {
    HANDLE Handle = INVALID_HANDLE_VALUE;
    COMMCONFIG Found{};
    bool HaveFound = false;
    COMMTIMEOUTS FoundTimeouts{};
    bool HaveFoundTimeouts = false;
    TOverlapped Reading, Writing;  // UI thread only
    // Line errors that a queue-status call has read (and so cleared in the driver), as running
    // counts; a byte WaitReadable took ahead of Read.
    mutable std::mutex Lock;
    TLineCounters Errors;
    int Held = -1;
    uint8_t Byte = 0;  // WaitReadable's read lands here

    std::optional<COMSTAT> Status() {
        DWORD errors = 0;
        COMSTAT stat{};
        if (!ClearCommError(Handle, &errors, &stat)) return std::nullopt;
        std::lock_guard<std::mutex> lock(Lock);
        Fold(errors, Errors);
        return stat;
    }

    // Starts nothing: takes the outcome of the overlapped operation ov once it has ended, or
    // cancels it after limitMs (wine lets reads wait past their time-outs) and takes what it
    // moved. False with the error when it failed, a cancelled operation included.
    bool Finish(TOverlapped& ov, DWORD& count, DWORD& error, DWORD limitMs) {
        if (WaitForSingleObject(ov.Event(), limitMs) != WAIT_OBJECT_0)
            CancelIoEx(Handle, ov.Block());
        if (GetOverlappedResult(Handle, ov.Block(), &count, TRUE)) return true;
        error = GetLastError();
        return false;
    }
};

struct TEventPoll::TState {
    TTtyDevice::TState* Device = nullptr;
    HANDLE Wake = nullptr;
    mutable TOverlapped Waiting;
    mutable DWORD Mask = 0;
    mutable bool Pending = false;

    HANDLE Handle() const { return Device->Handle; }

    // A wait that ended without an event: the device has gone when its status cannot be read.
    TResult Probe(bool woken) const { return {false, woken, !Device->Status()}; }

    // A wait that failed: the device went, or it is tried again after a rest (a changed mask
    // ends a wait; some drivers cannot wait at all), so such a driver costs no core.
    TResult Failed(DWORD error, DWORD limitMs) const {
        if (GoneWith(error)) return {false, false, true};
        return Probe(WaitForSingleObject(Wake, std::min(limitMs, FailedWaitRestMs)) == WAIT_OBJECT_0);
    }
};

TWakeEvent::TWakeEvent()
    : FHandle(reinterpret_cast<std::intptr_t>(CreateEventW(nullptr, TRUE, FALSE, nullptr))) {}

TWakeEvent::~TWakeEvent() {
    if (Valid()) CloseHandle(AsHandle(FHandle));
}

bool TWakeEvent::Valid() const { return FHandle != 0; }
void TWakeEvent::Signal() const { SetEvent(AsHandle(FHandle)); }
void TWakeEvent::Clear() const { ResetEvent(AsHandle(FHandle)); }

TTtyDevice::TTtyDevice() : FState(std::make_unique<TState>()) {}

TTtyDevice::~TTtyDevice() { Close(); }

TPortError TTtyDevice::Open(const std::string& path) {
    Close();
    if (!FState->Reading.Valid() || !FState->Writing.Valid()) return {deOther, 0, {}};
    const HANDLE h = CreateFileW(CommDeviceName(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return {Translate(error), static_cast<int>(error), {}};
    }
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (GetFileType(h) != FILE_TYPE_CHAR || !GetCommState(h, &dcb)) {
        CloseHandle(h);
        return {deNotTty, ERROR_INVALID_FUNCTION, {}};
    }
    TState& s = *FState;
    s.Handle = h;
    DWORD size = FoundConfigSize;
    s.Found = {};
    s.Found.dwSize = FoundConfigSize;
    s.HaveFound = GetCommConfig(h, &s.Found, &size);
    s.HaveFoundTimeouts = GetCommTimeouts(h, &s.FoundTimeouts);
    std::lock_guard<std::mutex> lock(s.Lock);
    s.Errors = {};
    s.Held = -1;
    return {deNone, 0, {}};
}

void TTtyDevice::Close() {
    if (!IsOpen()) return;
    CloseHandle(FState->Handle);
    FState->Handle = INVALID_HANDLE_VALUE;
}

bool TTtyDevice::IsOpen() const { return FState->Handle != INVALID_HANDLE_VALUE; }

bool TTtyDevice::MakeRaw() const {
    DCB d{};
    d.DCBlength = sizeof d;
    if (!GetCommState(FState->Handle, &d)) return false;
    SetFlags(d, dfBinary | dfDtrEnable | dfRtsEnable);
    COMMTIMEOUTS t = Immediate();
    return SetCommState(FState->Handle, &d) && SetCommTimeouts(FState->Handle, &t);
}

TDeviceError TTtyDevice::Configure(const TDcb& dcb) const {
    DCB d{};
    d.DCBlength = sizeof d;
    if (!GetCommState(FState->Handle, &d)) return deConfig;
    d.BaudRate = dcb.BaudRate;
    SetFlags(d, dcb.Flags);
    d.XonLim = dcb.XonLim;
    d.XoffLim = dcb.XoffLim;
    d.ByteSize = dcb.ByteSize;
    d.Parity = dcb.Parity;
    d.StopBits = dcb.StopBits;
    d.XonChar = static_cast<char>(dcb.XonChar);
    d.XoffChar = static_cast<char>(dcb.XoffChar);
    if (!SetCommState(FState->Handle, &d)) return deConfig;
    // A driver may take a rate it cannot make and run at another: read back what is in force.
    DCB now{};
    now.DCBlength = sizeof now;
    if (!GetCommState(FState->Handle, &now) || !RateHonoured(dcb.BaudRate, now.BaudRate))
        return deConfig;
    return deNone;
}

void TTtyDevice::Restore() const {
    TState& s = *FState;
    if (s.HaveFound) SetCommConfig(s.Handle, &s.Found, FoundConfigSize);
    if (s.HaveFoundTimeouts) SetCommTimeouts(s.Handle, &s.FoundTimeouts);
}

void TTtyDevice::Drain(uint32_t limitMs) const {
    constexpr DWORD SliceMs = 5;
    for (uint32_t waited = 0; waited < limitMs; waited += SliceMs) {
        if (OutQue().value_or(0) == 0) return;
        Sleep(SliceMs);
    }
}

std::optional<uint32_t> TTtyDevice::InQue() const {
    const auto stat = FState->Status();
    if (!stat) return std::nullopt;
    std::lock_guard<std::mutex> lock(FState->Lock);
    return stat->cbInQue + (FState->Held >= 0 ? 1 : 0);
}

std::optional<uint32_t> TTtyDevice::OutQue() const {
    const auto stat = FState->Status();
    if (!stat) return std::nullopt;
    return stat->cbOutQue;
}

// The driver says when its queue is empty (cbOutQue), not when the last bit has left.
bool TTtyDevice::TransmitterEmpty() const { return true; }

void TTtyDevice::FlushInput() const {
    PurgeComm(FState->Handle, PURGE_RXABORT | PURGE_RXCLEAR);
    std::lock_guard<std::mutex> lock(FState->Lock);
    FState->Held = -1;
}

void TTtyDevice::FlushOutput() const {
    PurgeComm(FState->Handle, PURGE_TXABORT | PURGE_TXCLEAR);
}

bool TTtyDevice::SetDtr(bool on) const {
    return EscapeCommFunction(FState->Handle, on ? SETDTR : CLRDTR);
}

bool TTtyDevice::SetRts(bool on) const {
    return EscapeCommFunction(FState->Handle, on ? SETRTS : CLRRTS);
}

bool TTtyDevice::SetBreak(bool on) const {
    return EscapeCommFunction(FState->Handle, on ? SETBREAK : CLRBREAK);
}

bool TTtyDevice::ResumeOutput(bool on) const {
    return EscapeCommFunction(FState->Handle, on ? SETXON : SETXOFF);
}

std::optional<TModemLines> TTtyDevice::ModemLines() const {
    DWORD bits = 0;
    if (!GetCommModemStatus(FState->Handle, &bits)) return std::nullopt;
    return TModemLines{(bits & MS_CTS_ON) != 0, (bits & MS_DSR_ON) != 0,
                       (bits & MS_RLSD_ON) != 0, (bits & MS_RING_ON) != 0};
}

std::optional<TLineCounters> TTtyDevice::Counters() const {
    if (!FState->Status()) return std::nullopt;
    std::lock_guard<std::mutex> lock(FState->Lock);
    return FState->Errors;
}

// Reads only what waits, so the read ends at once on every driver (wine lets a read that finds
// nothing wait, whatever the time-outs say).
TIoResult TTtyDevice::Read(void* buffer, size_t count) const {
    TState& s = *FState;
    auto* bytes = static_cast<uint8_t*>(buffer);
    const auto stat = s.Status();
    if (!stat) return {0, true};
    size_t got = 0;
    {
        std::lock_guard<std::mutex> lock(s.Lock);
        if (s.Held >= 0 && count > 0) {
            bytes[got++] = static_cast<uint8_t>(s.Held);
            s.Held = -1;
        }
    }
    const DWORD want = static_cast<DWORD>(std::min<size_t>(count - got, stat->cbInQue));
    if (want == 0) return {got, false};
    DWORD n = 0, error = 0;
    if (ReadFile(s.Handle, bytes + got, want, &n, s.Reading.Fresh()) ||
        (GetLastError() == ERROR_IO_PENDING && s.Finish(s.Reading, n, error, ReadWaitMs)))
        return {got + n, false};
    if (error == 0) error = GetLastError();
    return {got + n, GoneWith(error)};
}

// The driver takes the bytes when it has room; at most WriteWaitMs, then what is left is
// cancelled and the bytes it took are reported.
TIoResult TTtyDevice::Write(const void* buffer, size_t count) const {
    TState& s = *FState;
    DWORD n = 0, error = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(count, MAXDWORD));
    if (WriteFile(s.Handle, buffer, want, &n, s.Writing.Fresh()) ||
        (GetLastError() == ERROR_IO_PENDING && s.Finish(s.Writing, n, error, WriteWaitMs)))
        return {n, false};
    if (error == 0) error = GetLastError();
    return {n, GoneWith(error)};
}

// Win32 cannot wait for input without taking it: the first byte that comes is kept for Read.
// Windows ends the read at its time-out; wine does not, so it is cancelled a little later.
TWaitResult TTtyDevice::WaitReadable(int timeoutMs) const {
    TState& s = *FState;
    const auto waiting = InQue();
    if (!waiting) return wrGone;
    if (*waiting > 0) return wrReady;
    const DWORD limit = timeoutMs < 0 ? MAXDWORD - 1 : DWORD(timeoutMs);
    COMMTIMEOUTS wait = FirstByteWithin(limit);
    if (!SetCommTimeouts(s.Handle, &wait)) return wrGone;
    DWORD n = 0, error = 0;
    const bool done =
        ReadFile(s.Handle, &s.Byte, 1, &n, s.Reading.Fresh()) ||
        (GetLastError() == ERROR_IO_PENDING &&
         s.Finish(s.Reading, n, error, timeoutMs < 0 ? INFINITE : limit + CancelMarginMs));
    if (!done && error == 0) error = GetLastError();
    if (n == 1) {
        std::lock_guard<std::mutex> lock(s.Lock);
        s.Held = s.Byte;
        return wrReady;
    }
    return !done && GoneWith(error) ? wrGone : wrTimeout;
}

// Win32 has no wait for room in the output queue: Write itself waits for the driver.
TWaitResult TTtyDevice::WaitWritable(int) const { return IsOpen() ? wrReady : wrGone; }

TEventPoll::TEventPoll() : FState(std::make_unique<TState>()) {}

TEventPoll::~TEventPoll() {
    TState& s = *FState;
    if (!s.Pending) return;
    // The wait must end before its control block goes: a cleared mask ends it, on wine too, and
    // a cancel on Windows. A wait that does not end keeps its block for good.
    SetCommMask(s.Handle(), 0);
    if (WaitForSingleObject(s.Waiting.Event(), ProbeMs) != WAIT_OBJECT_0) {
        CancelIoEx(s.Handle(), s.Waiting.Block());
        if (WaitForSingleObject(s.Waiting.Event(), ProbeMs) != WAIT_OBJECT_0) {
            [[maybe_unused]] TState* kept = FState.release();
            return;
        }
    }
    DWORD n = 0;
    GetOverlappedResult(s.Handle(), s.Waiting.Block(), &n, FALSE);
}

bool TEventPoll::Watch(const TTtyDevice& device, const TWakeEvent& wake) {
    TState& s = *FState;
    s.Device = device.FState.get();
    s.Wake = AsHandle(wake.FHandle);
    return s.Waiting.Valid() && wake.Valid() && SetCommMask(s.Handle(), WatchedEvents);
}

TEventPoll::TResult TEventPoll::Wait(int timeoutMs) const {
    TState& s = *FState;
    const DWORD limit = std::min(timeoutMs < 0 ? INFINITE : DWORD(timeoutMs), ProbeMs);
    if (!s.Pending) {
        s.Mask = 0;
        if (WaitCommEvent(s.Handle(), &s.Mask, s.Waiting.Fresh()))
            SetEvent(s.Waiting.Event());  // done at once: taken below like a completion
        else if (const DWORD error = GetLastError(); error != ERROR_IO_PENDING)
            return s.Failed(error, limit);
        s.Pending = true;
    }
    const HANDLE objects[] = {s.Waiting.Event(), s.Wake};
    const DWORD w = WaitForMultipleObjects(2, objects, FALSE, limit);
    if (w == WAIT_FAILED) return {false, false, true};
    const bool woken = WaitForSingleObject(s.Wake, 0) == WAIT_OBJECT_0;
    if (w == WAIT_TIMEOUT) return s.Probe(woken);
    if (WaitForSingleObject(s.Waiting.Event(), 0) != WAIT_OBJECT_0) return {false, woken, false};
    s.Pending = false;
    DWORD n = 0;
    if (!GetOverlappedResult(s.Handle(), s.Waiting.Block(), &n, FALSE))
        return s.Failed(GetLastError(), limit);
    return {(s.Mask & EV_RXCHAR) != 0, woken, false};
}

}  // namespace kv
