#pragma once
// The message pump: the one door through which the engine and the device link reach time,
// timers and the UI thread's message loop.
//
// Two implementations exist: TQtPump (the running program, real monotonic clock, Qt's event
// loop) and TVirtualPump (tests: a virtual clock and an event queue, fully deterministic).
//
// Threading: every member is called on the UI thread, except Synchronize, which is meant to be
// called from a worker thread (see there). Timer handlers and hand-overs run on the UI thread,
// one at a time, whenever the UI thread processes messages: in the main loop, in
// ProcessMessages, in ProcessMessagesFor and in CheckSynchronize. They may therefore run nested
// inside a caller's wait.

#include <cstdint>
#include <functional>
#include <memory>

namespace kv {

// A timer with the behaviour of the classic component timer: periodic while enabled; the count
// starts afresh when it is enabled or when its interval changes while it is enabled; enabling an
// enabled timer or setting the same interval again changes nothing (the running count goes on).
// A disabled timer never fires, even when it was due at the moment it was disabled (a timer
// stopped inside another timer's handler does not fire afterwards). Interval 0 never fires.
class TPumpTimer {
public:
    virtual ~TPumpTimer() = default;

    // Called on every tick. Read at the moment of the tick: may be reassigned at any time.
    std::function<void()> OnTimer;

    virtual void SetInterval(uint32_t ms) = 0;
    virtual uint32_t Interval() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;
};

class TMessagePump {
public:
    virtual ~TMessagePump() = default;

    // Milliseconds of a monotonic clock; wraps at 2^32 like the system tick count.
    virtual uint32_t TickCount() = 0;

    // Dispatches what is pending now (due timers, hand-overs, window events), then returns.
    virtual void ProcessMessages() = 0;

    // Processes messages until ms milliseconds have passed. Blocks in the event loop between
    // messages; never spins on the clock.
    virtual void ProcessMessagesFor(uint32_t ms) = 0;

    // Blocks the UI thread for ms milliseconds without dispatching anything.
    virtual void Sleep(uint32_t ms) = 0;

    // A new timer, disabled, interval 1000 ms, owned by the caller.
    virtual std::unique_ptr<TPumpTimer> CreateTimer() = 0;

    // Synchronous hand-over: runs fn on the UI thread and returns after it has run. Called from
    // a worker thread; on the UI thread itself fn runs at once. fn runs whenever the UI thread
    // processes messages or calls CheckSynchronize.
    virtual void Synchronize(std::function<void()> fn) = 0;

    // UI thread only: runs the hand-overs that are waiting; when none is waiting, waits up to
    // waitMs for one to arrive and runs it. Returns true when at least one hand-over ran. Lets a
    // UI-thread owner join a worker thread that may be blocked in Synchronize.
    virtual bool CheckSynchronize(uint32_t waitMs) = 0;
};

}  // namespace kv
