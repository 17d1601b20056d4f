// The cross-thread hand-over shared by the pumps: queue, run, wait, release.
#include "platform/HandOverQueue.h"

#include <chrono>

namespace kv {

void THandOverQueue::Hand(std::function<void()> fn, const std::function<void()>& wake) {
    THandOver handOver{std::move(fn)};
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FPending.push_back(&handOver);
        wake();
    }
    FArrived.notify_all();
    std::unique_lock<std::mutex> lock(FMutex);
    FDone.wait(lock, [&] { return handOver.Done; });
}

bool THandOverQueue::RunPending() {
    bool ran = false;
    for (;;) {
        THandOver* next = nullptr;
        {
            std::lock_guard<std::mutex> lock(FMutex);
            if (FPending.empty()) return ran;
            next = FPending.front();
            FPending.pop_front();
        }
        next->Fn();
        ran = true;
        {
            std::lock_guard<std::mutex> lock(FMutex);
            next->Done = true;
        }
        FDone.notify_all();
    }
}

bool THandOverQueue::WaitAndRun(uint32_t waitMs) {
    if (RunPending()) return true;
    {
        std::unique_lock<std::mutex> lock(FMutex);
        if (!FArrived.wait_for(lock, std::chrono::milliseconds(waitMs),
                               [&] { return !FPending.empty(); }))
            return false;
    }
    return RunPending();
}

void THandOverQueue::ReleaseAll() {
    {
        std::lock_guard<std::mutex> lock(FMutex);
        for (THandOver* h : FPending) h->Done = true;
        FPending.clear();
    }
    FDone.notify_all();
}

}  // namespace kv
