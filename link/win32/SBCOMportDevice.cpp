// The serial device on Win32: a comm handle opened for overlapped I/O, its control block and
// time-outs, the driver's queues and modem lines.
#include "link/SBCOMportDevice.h"

#include "link/win32/SBCOMportState.h"
#include "link/win32/SBCOMportWin32.h"
#include "platform/win32/WideText.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <mutex>

namespace kv {

namespace {

constexpr DWORD FoundConfigSize = sizeof(COMMCONFIG);
// A read of bytes already waiting ends at once; this only bounds a driver that does not.
constexpr DWORD ReadWaitMs = 1000;
// How much later than its time-out a waiting read is cancelled.
constexpr DWORD CancelMarginMs = 50;

// Returns at once with what waits; writes without a driver time-out (Write bounds its wait).
COMMTIMEOUTS Immediate() { return {MAXDWORD, 0, 0, 0, 0}; }

// Returns what waits at once, or else the first byte within ms.
COMMTIMEOUTS FirstByteWithin(DWORD ms) { return {MAXDWORD, MAXDWORD, ms, 0, 0}; }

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

bool GoneWith(uint32_t error) {
    return Translate(error) == deGone || error == ERROR_ACCESS_DENIED;
}

std::wstring CommDeviceName(const std::string& path) {
    const std::wstring wide = WideText(path);
    return wide.rfind(L"\\\\", 0) == 0 ? wide : L"\\\\.\\" + wide;
}

std::optional<COMSTAT> TTtyDevice::TState::Status() {
    DWORD errors = 0;
    COMSTAT stat{};
    if (!ClearCommError(Handle, &errors, &stat)) return std::nullopt;
    std::lock_guard<std::mutex> lock(Lock);
    Fold(errors, Errors);
    return stat;
}

bool TTtyDevice::TState::Finish(std::unique_ptr<TOverlapped>& ov, DWORD& count, DWORD& error,
                                DWORD limitMs) {
    if (WaitForSingleObject(ov->Event(), limitMs) != WAIT_OBJECT_0) {
        CancelIoEx(Handle, ov->Block());
        if (WaitForSingleObject(ov->Event(), CancelWaitMs) != WAIT_OBJECT_0) {
            [[maybe_unused]] TOverlapped* kept = ov.release();
            ov = std::make_unique<TOverlapped>();
            count = 0;
            error = ERROR_DEVICE_NOT_CONNECTED;
            return false;
        }
    }
    if (GetOverlappedResult(Handle, ov->Block(), &count, FALSE)) return true;
    error = GetLastError();
    return false;
}

TTtyDevice::TTtyDevice() : FState(std::make_unique<TState>()) {}

TTtyDevice::~TTtyDevice() { Close(); }

TPortError TTtyDevice::Open(const std::string& path) {
    Close();
    if (!FState->Reading->Valid() || !FState->Writing->Valid()) return {deOther, 0, {}};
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
    // While a port is open every wait of the run (the pump's time-outs, the settle waits, the
    // event thread's) ends within a millisecond of its time instead of the system's default
    // 15.6 ms tick.
    s.FineTimer = timeBeginPeriod(1) == TIMERR_NOERROR;
    std::lock_guard<std::mutex> lock(s.Lock);
    s.Errors = {};
    s.Held = -1;
    return {deNone, 0, {}};
}

void TTtyDevice::Close() {
    if (!IsOpen()) return;
    CloseHandle(FState->Handle);
    FState->Handle = INVALID_HANDLE_VALUE;
    if (FState->FineTimer) timeEndPeriod(1);
    FState->FineTimer = false;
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
    if (ReadFile(s.Handle, bytes + got, want, &n, s.Reading->Fresh()) ||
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
    if (WriteFile(s.Handle, buffer, want, &n, s.Writing->Fresh()) ||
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
        ReadFile(s.Handle, &s.Reading->Byte, 1, &n, s.Reading->Fresh()) ||
        (GetLastError() == ERROR_IO_PENDING &&
         s.Finish(s.Reading, n, error, timeoutMs < 0 ? INFINITE : limit + CancelMarginMs));
    if (!done && error == 0) error = GetLastError();
    if (n == 1) {
        std::lock_guard<std::mutex> lock(s.Lock);
        s.Held = s.Reading->Byte;
        return wrReady;
    }
    return !done && GoneWith(error) ? wrGone : wrTimeout;
}

// Win32 has no wait for room in the output queue: Write itself waits for the driver.
TWaitResult TTtyDevice::WaitWritable(int) const { return IsOpen() ? wrReady : wrGone; }

}  // namespace kv
