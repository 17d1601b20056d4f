// The event thread's wait on Win32: an overlapped comm event wait beside the wake event.
#include "link/SBCOMportDevice.h"

#include "link/win32/SBCOMportState.h"

#include <windows.h>

#include <algorithm>

namespace kv {

namespace {

// How often the event wait asks the driver whether the device is still there: wine does not end
// a comm event wait when its device goes.
constexpr DWORD ProbeMs = 500;
constexpr DWORD FailedWaitRestMs = 10;
// Everything the event thread reacts to; modem-line changes only make it look sooner.
constexpr DWORD WatchedEvents =
    EV_RXCHAR | EV_TXEMPTY | EV_ERR | EV_BREAK | EV_CTS | EV_DSR | EV_RLSD | EV_RING;

HANDLE AsHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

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
    // The wake event first, so the wait names it whenever it is set; whether the comm event
    // came too is then asked behind the wake event, which is set and so ends that wait at
    // once (a wait that finds nothing costs wine's server a scheduler tick on a busy machine).
    const HANDLE objects[] = {s.Wake, s.Waiting.Event()};
    const DWORD w = WaitForMultipleObjects(2, objects, FALSE, limit);
    if (w == WAIT_FAILED) return {false, false, true};
    if (w == WAIT_TIMEOUT) return s.Probe(false);
    const bool woken = w == WAIT_OBJECT_0;
    const HANDLE behind[] = {s.Waiting.Event(), s.Wake};
    if (woken && WaitForMultipleObjects(2, behind, FALSE, 0) != WAIT_OBJECT_0)
        return {false, true, false};
    s.Pending = false;
    DWORD n = 0;
    if (!GetOverlappedResult(s.Handle(), s.Waiting.Block(), &n, FALSE))
        return s.Failed(GetLastError(), limit);
    return {(s.Mask & EV_RXCHAR) != 0, woken, false};
}

}  // namespace kv
