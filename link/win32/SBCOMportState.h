#pragma once
// The Win32 serial device's own state, shared by the device (SBCOMportDevice.cpp) and the comm
// event wait of its event thread (SBCOMportEvents.cpp). Not for use outside link/win32.

#include "link/SBCOMportDevice.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace kv {

// One overlapped operation's control block with its own event, reset before each use, and the
// byte a one-byte read lands in (it lives as long as the block: see Finish).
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
    uint8_t Byte = 0;

private:
    OVERLAPPED FBlock{};
};

// Once the port is open, a refused access too means the device went: it is what a USB serial
// driver answers after its adapter was pulled.
bool GoneWith(uint32_t winError);

struct TTtyDevice::TState {
    HANDLE Handle = INVALID_HANDLE_VALUE;
    COMMCONFIG Found{};
    bool HaveFound = false;
    COMMTIMEOUTS FoundTimeouts{};
    bool HaveFoundTimeouts = false;
    bool FineTimer = false;  // 1 ms timer resolution asked for while open
    // UI thread only; never null. A block whose operation never ended is given up for good
    // and replaced (see Finish).
    std::unique_ptr<TOverlapped> Reading = std::make_unique<TOverlapped>();
    std::unique_ptr<TOverlapped> Writing = std::make_unique<TOverlapped>();
    // Line errors that a queue-status call has read (and so cleared in the driver), as running
    // counts; a byte WaitReadable took ahead of Read.
    mutable std::mutex Lock;
    TLineCounters Errors;
    int Held = -1;

    // The queue status; the line errors it clears are added to Errors. Any thread.
    std::optional<COMSTAT> Status();

    // The outcome of the overlapped operation ov, already started: once it has ended, or, after
    // limitMs, cancelled (wine lets reads wait past their time-outs) with what it moved. False
    // with the error when it failed, a cancelled operation included. A cancelled operation that
    // does not end within CancelWaitMs (a driver whose adapter was pulled may never end it)
    // fails as a device gone, and its block, which the driver may still write, is given up.
    bool Finish(std::unique_ptr<TOverlapped>& ov, DWORD& count, DWORD& error, DWORD limitMs);
};

}  // namespace kv
