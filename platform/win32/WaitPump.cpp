#include "platform/win32/WaitPump.h"

#include <windows.h>

// Windows 10 1803 and later; older headers lack the name, older systems refuse the flag.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace kv {

namespace {

// A synchronisation timer: a wait it ends resets it, and setting it again clears a signal left
// from a wait that something else ended first.
HANDLE PreciseTimer() {
    if (HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                              TIMER_ALL_ACCESS))
        return timer;
    return CreateWaitableTimerW(nullptr, FALSE, nullptr);
}

}  // namespace

TWaitPump::TWaitPump()
    : FWake(CreateEventW(nullptr, FALSE, FALSE, nullptr)), FTimer(PreciseTimer()) {}

TWaitPump::~TWaitPump() {
    Shut();
    if (FWake) CloseHandle(FWake);
    if (FTimer) CloseHandle(FTimer);
}

bool TWaitPump::Valid() const { return FWake != nullptr; }

void TWaitPump::Watch(THandle handle, std::function<void()> onSignalled) {
    FWatches.push_back({handle, std::move(onSignalled)});
}

void TWaitPump::Unwatch(THandle handle) {
    for (TWatch& w : FWatches)
        if (w.Handle == handle) w.OnSignalled = nullptr;  // the entry goes at the next round
}

void TWaitPump::Wake() {
    if (FWake) SetEvent(FWake);
}

// Only when the queue holds something: a peek that finds nothing is a wait of its own (wine's
// server costs a scheduler tick for it on a busy machine).
bool TWaitPump::DispatchWindowMessages() {
    if (HIWORD(GetQueueStatus(QS_ALLINPUT)) == 0) return false;
    bool ran = false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ran = true;
        if (MessageFilter && MessageFilter(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return ran;
}

// Which watched objects are signalled, asked without a wait that finds nothing (on wine that
// costs as much as a blocking one): the wake event, set first, ends the list, so each wait
// returns at once with the first signalled object after the last one found.
std::vector<TWaitPump::THandle> TWaitPump::Signalled(const std::vector<THandle>& watched,
                                                     size_t from, std::vector<THandle> found) {
    std::vector<HANDLE> handles;
    while (from < watched.size()) {
        handles.assign(watched.begin() + static_cast<std::ptrdiff_t>(from), watched.end());
        handles.push_back(FWake);
        SetEvent(FWake);
        const DWORD r = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(),
                                               FALSE, 0);
        if (r >= WAIT_OBJECT_0 + handles.size() - 1) return found;  // the wake event: no more
        found.push_back(handles[r - WAIT_OBJECT_0]);
        from += r - WAIT_OBJECT_0 + 1;
    }
    // Left set by the last round; what woke the pump meanwhile runs after this wait anyway.
    ResetEvent(FWake);
    return found;
}

DWORD TWaitPump::WaitAny(std::vector<HANDLE> handles, int timeoutMs) {
    handles.push_back(FWake);
    DWORD limit = timeoutMs < 0 ? INFINITE : DWORD(timeoutMs);
    LARGE_INTEGER due{};
    due.QuadPart = -10000LL * timeoutMs;  // relative, in 100 ns
    if (timeoutMs > 0 && FTimer && SetWaitableTimer(FTimer, &due, 0, nullptr, nullptr, FALSE)) {
        handles.push_back(FTimer);
        limit = INFINITE;
    }
    const DWORD r = MsgWaitForMultipleObjectsEx(static_cast<DWORD>(handles.size()), handles.data(),
                                                limit, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    return handles.back() == FTimer && r == WAIT_OBJECT_0 + handles.size() - 1 ? WAIT_TIMEOUT : r;
}

// A poll (timeoutMs 0) makes no system wait at all; a wait that timed out looks no further.
bool TWaitPump::WaitSystem(int timeoutMs) {
    std::erase_if(FWatches, [](const TWatch& w) { return !w.OnSignalled; });
    std::vector<HANDLE> handles;
    for (const TWatch& w : FWatches)
        if (handles.size() < MAXIMUM_WAIT_OBJECTS - 3) handles.push_back(w.Handle);
    // The object the wait names is taken by it (an auto-reset event): only those after it are
    // asked again.
    size_t from = 0;
    std::vector<HANDLE> named;
    if (timeoutMs != 0) {
        const DWORD r = WaitAny(handles, timeoutMs);
        if (r == WAIT_TIMEOUT) return false;
        if (r < WAIT_OBJECT_0 + handles.size()) {
            named.push_back(handles[r - WAIT_OBJECT_0]);
            from = r - WAIT_OBJECT_0 + 1;
        }
    }
    bool ran = false;
    // Looked up by handle: a handler may add or end watches, or process messages.
    for (HANDLE h : Signalled(handles, from, std::move(named))) {
        std::function<void()> fn;
        for (const TWatch& w : FWatches)
            if (w.Handle == h && w.OnSignalled) fn = w.OnSignalled;
        if (fn) fn();
        ran = true;
    }
    ran |= DispatchWindowMessages();
    return ran;
}

}  // namespace kv
