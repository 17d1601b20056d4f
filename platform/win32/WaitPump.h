#pragma once
// TWaitPump: a message pump without any toolkit for Windows, on MsgWaitForMultipleObjectsEx and
// the monotonic clock, for the flasher and the window. The clock, timers, hand-overs, Post and
// RunUntil are TSteadyPump's (platform/SteadyPump.h); the wait covers a wake event, the watched
// objects and the thread's message queue, whose window messages (the device-change notice of a
// message-only window, for one) are dispatched in every round. A wait with a time limit ends on
// a high-resolution waitable timer (where the system has none, an ordinary one) instead of the
// wait's own time-out: the timer ends within a fraction of a millisecond of its time, while
// wine's server ends a timed wait up to a scheduler tick late on a busy core.
//
// Beyond TSteadyPump:
// - Watch(handle, fn): fn runs on the pump's thread whenever the waitable object is signalled;
//   fn must take what signalled it (an auto-reset event resets itself), or it runs again at
//   once. Unwatch(handle) ends that (also from inside fn). At most 63 objects at once.
//
// Threading: as TSteadyPump.

#include "platform/SteadyPump.h"

#include <functional>
#include <vector>

namespace kv {

class TWaitPump : public TSteadyPump {
public:
    using THandle = void*;  // a Win32 HANDLE

    TWaitPump();
    ~TWaitPump() override;

    void Watch(THandle handle, std::function<void()> onSignalled);
    void Unwatch(THandle handle);

    // False when the wake event could not be made: nothing from other threads could wake the
    // pump then.
    bool Valid() const;

    // Offered every window message (a MSG*) before it is translated and dispatched; true when
    // it took the message (a dialog's keys: Tab, Enter, Escape). Null: none.
    std::function<bool(void* msg)> MessageFilter;

protected:
    bool WaitSystem(int timeoutMs) override;
    void Wake() override;

private:
    struct TWatch {
        THandle Handle;
        std::function<void()> OnSignalled;
    };
    bool DispatchWindowMessages();
    // Waits on handles, the wake event after them and the message queue for at most timeoutMs
    // (< 0: no limit); the system wait's result, WAIT_TIMEOUT also when the timer ended it.
    unsigned long WaitAny(std::vector<THandle> handles, int timeoutMs);
    // found, and the signalled ones of watched from its index from on.
    std::vector<THandle> Signalled(const std::vector<THandle>& watched, size_t from,
                                   std::vector<THandle> found);

    THandle FWake = nullptr;
    THandle FTimer = nullptr;  // null: the wait's own time-out serves
    std::vector<TWatch> FWatches;
};

}  // namespace kv
