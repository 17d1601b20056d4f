#include "platform/win32/WaitPump.h"

#include <windows.h>

namespace kv {

TWaitPump::TWaitPump() : FWake(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

TWaitPump::~TWaitPump() {
    Shut();
    if (FWake) CloseHandle(FWake);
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

bool TWaitPump::DispatchWindowMessages() {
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

bool TWaitPump::WaitSystem(int timeoutMs) {
    std::erase_if(FWatches, [](const TWatch& w) { return !w.OnSignalled; });
    std::vector<HANDLE> handles{FWake};
    for (const TWatch& w : FWatches)
        if (handles.size() < MAXIMUM_WAIT_OBJECTS - 1) handles.push_back(w.Handle);
    const DWORD count = static_cast<DWORD>(handles.size());
    const DWORD r = MsgWaitForMultipleObjectsEx(count, handles.data(),
                                                timeoutMs < 0 ? INFINITE : DWORD(timeoutMs),
                                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    bool ran = false;
    if (r < WAIT_OBJECT_0 + count) {
        // The wait names only the first object signalled: the others are asked one by one, so
        // a busy first one cannot starve them. Looked up by handle: a handler may add or end
        // watches, or process messages.
        for (DWORD i = 1; i < count; ++i) {
            if (i != r - WAIT_OBJECT_0 && WaitForSingleObject(handles[i], 0) != WAIT_OBJECT_0)
                continue;
            std::function<void()> fn;
            for (const TWatch& w : FWatches)
                if (w.Handle == handles[i] && w.OnSignalled) fn = w.OnSignalled;
            if (fn) fn();
            ran = true;
        }
    }
    ran |= DispatchWindowMessages();
    return ran;
}

}  // namespace kv
