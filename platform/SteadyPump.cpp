#include "platform/SteadyPump.h"

#include <algorithm>
#include <vector>

namespace kv {

// The pump's list of live timers; a timer leaves it when it dies, and the pump marks it dead
// when the pump dies first, so neither side ever reaches the other after its end.
struct TSteadyPump::TTimers {
    std::vector<TSteadyTimer*> List;
    bool PumpAlive = true;
    bool Contains(const TSteadyTimer* timer) const {
        return std::find(List.begin(), List.end(), timer) != List.end();
    }
};

class TSteadyPump::TSteadyTimer : public TPumpTimer {
public:
    explicit TSteadyTimer(std::shared_ptr<TTimers> timers) : FTimers(std::move(timers)) {
        FTimers->List.push_back(this);
    }
    ~TSteadyTimer() override { std::erase(FTimers->List, this); }

    void SetInterval(uint32_t ms) override {
        if (ms == FInterval) return;
        FInterval = ms;
        if (FEnabled) Restart();
    }
    uint32_t Interval() const override { return FInterval; }
    void SetEnabled(bool enabled) override {
        if (enabled == FEnabled) return;
        FEnabled = enabled;
        if (FEnabled) Restart();
    }
    bool Enabled() const override { return FEnabled; }

    bool Armed() const { return FEnabled && FInterval > 0 && FTimers->PumpAlive; }
    TClock::time_point Due() const { return FDue; }

    // Fires when armed and due; the next tick is scheduled before the handler runs.
    bool FireIfDue(TClock::time_point now) {
        if (!Armed() || FDue > now) return false;
        FDue += std::chrono::milliseconds(FInterval);
        if (FDue <= now) FDue = now + std::chrono::milliseconds(FInterval);
        if (auto handler = OnTimer) handler();
        return true;
    }

private:
    void Restart() { FDue = TClock::now() + std::chrono::milliseconds(FInterval); }

    std::shared_ptr<TTimers> FTimers;
    uint32_t FInterval = 1000;
    bool FEnabled = false;
    TClock::time_point FDue{};
};

TSteadyPump::TSteadyPump()
    : FStart(TClock::now()), FOwner(std::this_thread::get_id()), FTimers(std::make_shared<TTimers>()) {}

TSteadyPump::~TSteadyPump() { Shut(); }

void TSteadyPump::Shut() {
    FTimers->PumpAlive = false;
    // Release any worker still waiting, so that it can end; its function is not run.
    FHandOvers.ReleaseAll();
}

uint32_t TSteadyPump::TickCount() {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - FStart);
    return static_cast<uint32_t>(elapsed.count());
}

void TSteadyPump::ProcessMessages() { Dispatch(0); }

void TSteadyPump::ProcessMessagesFor(uint32_t ms) {
    const TClock::time_point deadline = TClock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now());
        Dispatch(static_cast<int>(std::max<int64_t>(left.count(), 0)));
        if (TClock::now() >= deadline) return;
    }
}

void TSteadyPump::Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::unique_ptr<TPumpTimer> TSteadyPump::CreateTimer() { return std::make_unique<TSteadyTimer>(FTimers); }

void TSteadyPump::Synchronize(std::function<void()> fn) {
    if (std::this_thread::get_id() == FOwner) {
        fn();
        return;
    }
    FHandOvers.Hand(std::move(fn), [this] { Wake(); });
}

bool TSteadyPump::CheckSynchronize(uint32_t waitMs) { return FHandOvers.WaitAndRun(waitMs); }

void TSteadyPump::Post(std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FPosted.push_back(std::move(fn));
    }
    Wake();
}

void TSteadyPump::RunUntil(const std::function<bool()>& done) {
    while (!done()) Dispatch(-1);
}

// Only what was posted before the call runs: a function that posts again waits for the next
// round, so a pump that re-posts forever still lets timers and the system's events through.
bool TSteadyPump::RunPosted() {
    std::deque<std::function<void()>> posted;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        posted.swap(FPosted);
    }
    for (auto& fn : posted) fn();
    return !posted.empty();
}

// Fires each timer that is due now, earliest first. A handler may stop, start or destroy any
// timer, or process messages itself; so each timer is looked up again before it fires.
bool TSteadyPump::RunDueTimers() {
    const TClock::time_point now = TClock::now();
    std::vector<TSteadyTimer*> due;
    for (TSteadyTimer* t : FTimers->List)
        if (t->Armed() && t->Due() <= now) due.push_back(t);
    // Stable: timers due at the same moment fire in the order they were made.
    std::stable_sort(due.begin(), due.end(), [](auto* a, auto* b) { return a->Due() < b->Due(); });
    bool ran = false;
    for (TSteadyTimer* t : due)
        if (FTimers->Contains(t)) ran |= t->FireIfDue(now);
    return ran;
}

int TSteadyPump::MsToNextTimer() const {
    int64_t least = -1;
    const TClock::time_point now = TClock::now();
    for (const TSteadyTimer* t : FTimers->List) {
        if (!t->Armed()) continue;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(t->Due() - now).count();
        const int64_t ms = std::max<int64_t>(left, 0);
        if (least < 0 || ms < least) least = ms;
    }
    return static_cast<int>(std::min<int64_t>(least, 1 << 30));
}

bool TSteadyPump::RunPending() {
    bool ran = FHandOvers.RunPending();
    ran |= RunPosted();
    ran |= RunDueTimers();
    return ran;
}

bool TSteadyPump::Dispatch(int waitMs) {
    bool ran = RunPending();
    int timeout = ran ? 0 : waitMs;
    const int nextTimer = MsToNextTimer();
    if (nextTimer >= 0 && (timeout < 0 || nextTimer < timeout)) timeout = nextTimer;
    ran |= WaitSystem(timeout);
    ran |= RunPending();
    return ran;
}

}  // namespace kv
