/*
 * Simulates time with a number, FNow, and a map of events sorted by due time and id. Timers and
 * Post both go through Schedule, and the methods that run events take them out through
 * DispatchNextDueBy, which moves the clock up to the event before calling it. FKeyOfId mirrors
 * FQueue so that Cancel can find an event by id; the two maps must change together.
 */
#include "platform/VirtualPump.h"

#include <memory>

namespace kv {

// A timer's tick is an ordinary queued event; the timer remembers its id so that disabling it
// or changing the interval takes the tick off the queue again.
class TVirtualPump::TVirtualTimer : public TPumpTimer {
public:
    TVirtualTimer(TVirtualPump& pump, std::shared_ptr<bool> pumpAlive)
        : FPump(pump), FPumpAlive(std::move(pumpAlive)) {}
    ~TVirtualTimer() override { Unschedule(); }

    void SetInterval(uint32_t ms) override {
        if (ms == FInterval) return;
        FInterval = ms;
        if (FEnabled) Reschedule();
    }
    uint32_t Interval() const override { return FInterval; }
    void SetEnabled(bool enabled) override {
        if (enabled == FEnabled) return;
        FEnabled = enabled;
        if (FEnabled) Reschedule();
        else Unschedule();
    }
    bool Enabled() const override { return FEnabled; }

private:
    void Reschedule() {
        Unschedule();
        // An enabled timer with interval 0 stays silent until it gets another interval.
        if (FInterval == 0) return;
        // Counted from the clock, not from the missed due time: a 1000 ms tick due at 1000 but
        // dispatched at 3500 is followed by one at 4500.
        FTickId = FPump.Schedule(FPump.FNow + FInterval, [this] { Tick(); });
    }
    void Unschedule() {
        if (FTickId != 0 && *FPumpAlive) FPump.Cancel(FTickId);
        FTickId = 0;
    }
    void Tick() {
        // The running event has already left the queue, so there is nothing to cancel.
        FTickId = 0;
        Reschedule();
        // Calls a copy and touches no member afterwards, so the handler may replace OnTimer or
        // destroy this timer.
        if (auto handler = OnTimer) handler();
    }

    TVirtualPump& FPump;
    std::shared_ptr<bool> FPumpAlive;
    uint32_t FInterval = 1000;
    bool FEnabled = false;
    // 0 means no tick is queued; Schedule hands out ids from 1.
    uint64_t FTickId = 0;
};

TVirtualPump::TVirtualPump() : FAlive(std::make_shared<bool>(true)) {}

// Timers may outlive the pump in careless test code; they then must not touch it.
TVirtualPump::~TVirtualPump() { *FAlive = false; }

// The cast wraps as a 32-bit counter does: base 0xFFFFFF00 reads 0x100 after 0x200 ms.
uint32_t TVirtualPump::TickCount() { return static_cast<uint32_t>(FTickBase + FNow); }

uint64_t TVirtualPump::Schedule(uint64_t due, std::function<void()> fn) {
    const uint64_t id = ++FSequence;
    const TKey key{due, id};
    FQueue.emplace(key, std::move(fn));
    FKeyOfId.emplace(id, key);
    return id;
}

uint64_t TVirtualPump::Post(std::function<void()> fn, uint64_t delayMs) {
    return Schedule(FNow + delayMs, std::move(fn));
}

void TVirtualPump::Cancel(uint64_t id) {
    auto it = FKeyOfId.find(id);
    // An id that already ran or was cancelled is ignored.
    if (it == FKeyOfId.end()) return;
    FQueue.erase(it->second);
    FKeyOfId.erase(it);
}

bool TVirtualPump::DispatchNextDueBy(uint64_t limit) {
    if (FQueue.empty()) return false;
    auto first = FQueue.begin();
    if (first->first.first > limit) return false;
    const TKey key = first->first;
    std::function<void()> fn = std::move(first->second);
    FQueue.erase(first);
    FKeyOfId.erase(key.second);
    // An event overtaken by Sleep runs late; the clock does not go back to its due time.
    if (key.first > FNow) FNow = key.first;
    fn();
    return true;
}

void TVirtualPump::ProcessMessages() {
    while (DispatchNextDueBy(FNow)) {
    }
}

void TVirtualPump::ProcessMessagesFor(uint32_t ms) { AdvanceBy(ms); }

void TVirtualPump::AdvanceBy(uint64_t ms) {
    const uint64_t target = FNow + ms;
    while (DispatchNextDueBy(target)) {
    }
    if (FNow < target) FNow = target;
}

void TVirtualPump::Sleep(uint32_t ms) { FNow += ms; }

std::unique_ptr<TPumpTimer> TVirtualPump::CreateTimer() {
    return std::make_unique<TVirtualTimer>(*this, FAlive);
}

void TVirtualPump::Synchronize(std::function<void()> fn) { fn(); }

bool TVirtualPump::CheckSynchronize(uint32_t) { return false; }

bool TVirtualPump::RunUntilIdle(size_t maxEvents) {
    for (size_t i = 0; i < maxEvents; ++i) {
        if (FQueue.empty()) return true;
        DispatchNextDueBy(UINT64_MAX);
    }
    // The last permitted event may have emptied the queue, which still counts as idle.
    return FQueue.empty();
}

bool TVirtualPump::RunUntil(const std::function<bool()>& pred, uint64_t maxMs) {
    const uint64_t target = FNow + maxMs;
    // Tested before the first event and after each one, so a condition that already holds costs no
    // virtual time.
    while (!pred()) {
        if (!DispatchNextDueBy(target)) {
            FNow = target;
            return pred();
        }
    }
    return true;
}

}  // namespace kv
