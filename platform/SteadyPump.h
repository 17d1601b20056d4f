#pragma once
// TSteadyPump: what the toolkit-free pumps of each system share: the monotonic clock, the
// timers, the hand-over queue, posted functions and the round that dispatches them. A system's
// pump (TPollPump on poll(), TWaitPump on MsgWaitForMultipleObjectsEx) adds only the blocking
// wait on its own objects and the way another thread wakes it.
//
// Waits block in the system's wait until the next timer is due, a hand-over or posted function
// arrives, a watched object is signalled, or the deadline passes; nothing spins. Timers keep the
// rules of TPumpTimer; a tick that is late is not repeated (the next one comes an interval
// later), like the classic component timer's.
//
// Beyond TMessagePump:
// - Post(fn) queues fn to run on the pump's thread at its next message processing and returns
//   at once; callable from any thread (not from a signal handler).
// - RunUntil(done) processes messages until done() holds; done is checked after each dispatch.
//
// Threading: the pump belongs to the thread that made it (its "UI thread"); every member but
// Synchronize and Post is called on that thread. Timers must not outlive the pump's thread's use
// of them; a timer that outlives the pump itself is harmless (it never fires).

#include "platform/HandOverQueue.h"
#include "platform/MessagePump.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kv {

class TSteadyPump : public TMessagePump {
public:
    TSteadyPump();
    ~TSteadyPump() override;
    TSteadyPump(const TSteadyPump&) = delete;
    TSteadyPump& operator=(const TSteadyPump&) = delete;

    uint32_t TickCount() override;
    void ProcessMessages() override;
    void ProcessMessagesFor(uint32_t ms) override;
    void Sleep(uint32_t ms) override;
    std::unique_ptr<TPumpTimer> CreateTimer() override;
    void Synchronize(std::function<void()> fn) override;
    bool CheckSynchronize(uint32_t waitMs) override;

    void Post(std::function<void()> fn);
    void RunUntil(const std::function<bool()>& done);

protected:
    using TClock = std::chrono::steady_clock;

    // Blocks up to timeoutMs (-1: no limit) until the system reports something or Wake is
    // called, and runs the handlers of what it reported; true when any ran.
    virtual bool WaitSystem(int timeoutMs) = 0;
    // Ends a WaitSystem that blocks, or the next one; any thread.
    virtual void Wake() = 0;
    // Call first in the system pump's destructor: releases the workers that wait in a hand-over
    // while the system's objects still exist.
    void Shut();

private:
    class TSteadyTimer;
    struct TTimers;

    // One round: hand-overs, posted functions, due timers, the system's wait up to waitMs
    // (none when anything ran), and once more the same. True when anything ran.
    bool Dispatch(int waitMs);
    bool RunPending();
    bool RunPosted();
    bool RunDueTimers();
    int MsToNextTimer() const;

    TClock::time_point FStart;
    std::thread::id FOwner;
    std::shared_ptr<TTimers> FTimers;
    THandOverQueue FHandOvers;
    std::mutex FMutex;  // guards FPosted
    std::deque<std::function<void()>> FPosted;
};

}  // namespace kv
