#pragma once
// TVirtualPump: the message pump of tests, on a virtual clock.
//
// Contract:
// - Time stands still unless something moves it: Sleep, ProcessMessagesFor, AdvanceBy,
//   RunUntilIdle. A 5-second time-out therefore costs microseconds, and every run is the same.
// - Pending work is one queue of events (timer ticks and posted functions) ordered by
//   (due time, sequence number); the sequence number is taken when an event is scheduled, so two
//   events due at the same moment run in the order they were scheduled.
// - Sleep(ms) advances the clock by ms and dispatches nothing: what fell due waits for the next
//   message processing, like messages queued behind a blocking call.
// - ProcessMessages dispatches every event due at or before now (also those that become due
//   because handlers schedule them for now), then returns without moving the clock.
// - ProcessMessagesFor(ms) / AdvanceBy(ms): the clock moves to each due event in turn up to
//   now + ms, dispatching it; then the clock is set to now + ms (unless a handler slept past it).
// - Handlers may process messages themselves (nesting); an event is taken off the queue before
//   it is dispatched, so it never runs twice.
// - A periodic timer schedules its next tick at (tick time + interval) before its handler runs.
//   Disabling a timer or changing its interval cancels its scheduled tick.
// - Synchronize and CheckSynchronize run the function at once: the tests have one thread.
//
// Threading: one thread only.

#include "platform/MessagePump.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace kv {

class TVirtualPump : public TMessagePump {
public:
    TVirtualPump();
    ~TVirtualPump() override;
    TVirtualPump(const TVirtualPump&) = delete;
    TVirtualPump& operator=(const TVirtualPump&) = delete;

    uint32_t TickCount() override;
    void ProcessMessages() override;
    void ProcessMessagesFor(uint32_t ms) override;
    void Sleep(uint32_t ms) override;
    std::unique_ptr<TPumpTimer> CreateTimer() override;
    void Synchronize(std::function<void()> fn) override;
    bool CheckSynchronize(uint32_t waitMs) override;

    // Virtual time in ms since the pump was made (64-bit: never wraps in a test).
    uint64_t Now() const { return FNow; }
    // Sets where TickCount starts, to test the wrap-around of the 32-bit tick count.
    void SetTickBase(uint32_t base) { FTickBase = base; }

    // Schedules fn to run delayMs from now, as a posted message. Returns an id for Cancel.
    uint64_t Post(std::function<void()> fn, uint64_t delayMs = 0);
    void Cancel(uint64_t id);

    void AdvanceBy(uint64_t ms);
    // Dispatches events until the queue is empty or maxEvents ran; returns false when the cap
    // was reached (for example a periodic timer that is never stopped).
    bool RunUntilIdle(size_t maxEvents = 100000);
    // Runs until pred() holds, at most maxMs of virtual time; returns pred().
    bool RunUntil(const std::function<bool()>& pred, uint64_t maxMs);
    size_t PendingEvents() const { return FQueue.size(); }

private:
    class TVirtualTimer;
    friend class TVirtualTimer;
    using TKey = std::pair<uint64_t, uint64_t>;  // (due, sequence)

    uint64_t Schedule(uint64_t due, std::function<void()> fn);
    bool DispatchNextDueBy(uint64_t limit);

    std::shared_ptr<bool> FAlive;
    uint64_t FNow = 0;
    uint32_t FTickBase = 0;
    uint64_t FSequence = 0;
    std::map<TKey, std::function<void()>> FQueue;
    std::map<uint64_t, TKey> FKeyOfId;  // id = sequence number
};

}  // namespace kv
