#pragma once
// TWaitPump: a message pump without any toolkit for Windows, on MsgWaitForMultipleObjectsEx and
// the monotonic clock, for the headless front end. The clock, timers, hand-overs, Post and
// RunUntil are TSteadyPump's (platform/SteadyPump.h); the wait covers a wake event, the watched
// objects and the thread's message queue, whose window messages (the device-change notice of a
// message-only window, for one) are dispatched in every round.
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
    // found, and the signalled ones of watched from its index from on.
    std::vector<THandle> Signalled(const std::vector<THandle>& watched, size_t from,
                                   std::vector<THandle> found);

    THandle FWake = nullptr;
    std::vector<TWatch> FWatches;
};

}  // namespace kv
