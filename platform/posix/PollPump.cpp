#include "platform/posix/PollPump.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kv {

// The pump's list of live timers; a timer leaves it when it dies, and the pump marks it dead
// when the pump dies first, so neither side ever reaches the other after its end.
struct TPollPump::TTimers {
    std::vector<TPollTimer*> List;
    bool PumpAlive = true;
    bool Contains(const TPollTimer* timer) const {
        return std::find(List.begin(), List.end(), timer) != List.end();
    }
};

class TPollPump::TPollTimer : public TPumpTimer {
public:
    explicit TPollTimer(std::shared_ptr<TTimers> timers) : FTimers(std::move(timers)) {
        FTimers->List.push_back(this);
    }
    ~TPollTimer() override { std::erase(FTimers->List, this); }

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

TPollPump::TPollPump()
    : FStart(TClock::now()),
      FOwner(std::this_thread::get_id()),
      FWakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      FTimers(std::make_shared<TTimers>()) {}

TPollPump::~TPollPump() {
    FTimers->PumpAlive = false;
    // Release any worker still waiting, so that it can end; its function is not run.
    FHandOvers.ReleaseAll();
    if (FWakeFd >= 0) close(FWakeFd);
}

bool TPollPump::Valid() const { return FWakeFd >= 0; }

uint32_t TPollPump::TickCount() {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - FStart);
    return static_cast<uint32_t>(elapsed.count());
}

void TPollPump::ProcessMessages() { Dispatch(0); }

void TPollPump::ProcessMessagesFor(uint32_t ms) {
    const TClock::time_point deadline = TClock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now());
        Dispatch(static_cast<int>(std::max<int64_t>(left.count(), 0)));
        if (TClock::now() >= deadline) return;
    }
}

void TPollPump::Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::unique_ptr<TPumpTimer> TPollPump::CreateTimer() { return std::make_unique<TPollTimer>(FTimers); }

void TPollPump::Synchronize(std::function<void()> fn) {
    if (std::this_thread::get_id() == FOwner) {
        fn();
        return;
    }
    FHandOvers.Hand(std::move(fn), [this] { Wake(); });
}

bool TPollPump::CheckSynchronize(uint32_t waitMs) { return FHandOvers.WaitAndRun(waitMs); }

void TPollPump::Post(std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FPosted.push_back(std::move(fn));
    }
    Wake();
}

void TPollPump::Watch(int fd, std::function<void()> onReadable) {
    FWatches.push_back({fd, std::move(onReadable)});
}

void TPollPump::Unwatch(int fd) {
    for (TWatch& w : FWatches)
        if (w.Fd == fd) w.OnReadable = nullptr;  // the entry goes at the next round
}

void TPollPump::RunUntil(const std::function<bool()>& done) {
    while (!done()) Dispatch(-1);
}

void TPollPump::Wake() {
    const uint64_t one = 1;
    if (FWakeFd >= 0) (void)!write(FWakeFd, &one, sizeof one);
}

// Only what was posted before the call runs: a function that posts again waits for the next
// round, so a pump that re-posts forever still lets timers and descriptors through.
bool TPollPump::RunPosted() {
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
bool TPollPump::RunDueTimers() {
    const TClock::time_point now = TClock::now();
    std::vector<TPollTimer*> due;
    for (TPollTimer* t : FTimers->List)
        if (t->Armed() && t->Due() <= now) due.push_back(t);
    // Stable: timers due at the same moment fire in the order they were made.
    std::stable_sort(due.begin(), due.end(), [](auto* a, auto* b) { return a->Due() < b->Due(); });
    bool ran = false;
    for (TPollTimer* t : due)
        if (FTimers->Contains(t)) ran |= t->FireIfDue(now);
    return ran;
}

int TPollPump::MsToNextTimer() const {
    int64_t least = -1;
    const TClock::time_point now = TClock::now();
    for (const TPollTimer* t : FTimers->List) {
        if (!t->Armed()) continue;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(t->Due() - now).count();
        const int64_t ms = std::max<int64_t>(left, 0);
        if (least < 0 || ms < least) least = ms;
    }
    return static_cast<int>(std::min<int64_t>(least, 1 << 30));
}

bool TPollPump::Dispatch(int waitMs) {
    bool ran = FHandOvers.RunPending();
    ran |= RunPosted();
    ran |= RunDueTimers();
    int timeout = ran ? 0 : waitMs;
    const int nextTimer = MsToNextTimer();
    if (nextTimer >= 0 && (timeout < 0 || nextTimer < timeout)) timeout = nextTimer;

    std::erase_if(FWatches, [](const TWatch& w) { return !w.OnReadable; });
    std::vector<pollfd> fds{{FWakeFd, POLLIN, 0}};
    for (const TWatch& w : FWatches) fds.push_back({w.Fd, POLLIN, 0});
    const int ready = poll(fds.data(), fds.size(), timeout);
    if (ready > 0) {
        uint64_t count = 0;
        if (fds[0].revents & POLLIN) (void)!read(FWakeFd, &count, sizeof count);
        // Looked up by descriptor: a handler may add or end watches, or process messages.
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            std::function<void()> fn;
            for (const TWatch& w : FWatches)
                if (w.Fd == fds[i].fd && w.OnReadable) fn = w.OnReadable;
            if (fn) fn();
            ran = true;
        }
    }
    ran |= FHandOvers.RunPending();
    ran |= RunPosted();
    ran |= RunDueTimers();
    return ran;
}

}  // namespace kv
