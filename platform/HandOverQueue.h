#pragma once
// THandOverQueue: functions that worker threads hand to the pump's own thread, each worker
// blocked until its function has run there. Both real pumps keep one; they differ only in how
// they wake their thread (a posted Qt event, an eventfd).
//
// Threading: Hand from any thread but the owner's; RunPending, WaitAndRun and ReleaseAll on the
// owner's thread. A function runs outside the queue's lock, so it may hand over, or process
// messages, itself.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace kv {

class THandOverQueue {
public:
    THandOverQueue() = default;
    ~THandOverQueue() { ReleaseAll(); }
    THandOverQueue(const THandOverQueue&) = delete;
    THandOverQueue& operator=(const THandOverQueue&) = delete;

    // Queues fn and calls wake while the queue's lock is held, so that whatever wake allocates
    // is ordered before the owner takes the hand-over (the thread sanitizer cannot see the
    // locks inside Qt's event queue). Returns once fn has run, or once the queue was released.
    void Hand(std::function<void()> fn, const std::function<void()>& wake);
    // Runs every queued function, oldest first; true when any ran.
    bool RunPending();
    // Runs what is queued, or else waits up to waitMs for a hand-over and runs it.
    bool WaitAndRun(uint32_t waitMs);
    // Lets every waiting worker go on without running its function (the pump is going away).
    void ReleaseAll();

private:
    struct THandOver {
        std::function<void()> Fn;
        bool Done = false;
    };

    std::mutex FMutex;
    std::condition_variable FArrived;  // a hand-over was queued
    std::condition_variable FDone;     // a hand-over has run
    std::deque<THandOver*> FPending;
};

}  // namespace kv
