#pragma once
// TPollPump: a message pump without any toolkit, on poll() and the monotonic clock, for the
// headless front end (and any other program that has no window).
//
// Waits block in poll() until the next timer is due, a hand-over or posted function arrives, a
// watched descriptor becomes readable, or the deadline passes; nothing spins. Timers keep the
// rules of TPumpTimer; a tick that is late is not repeated (the next one comes an interval
// later), like the classic component timer's.
//
// Beyond TMessagePump:
// - Post(fn) queues fn to run on the pump's thread at its next message processing and returns
//   at once; callable from any thread (not from a signal handler: use a watched descriptor).
// - Watch(fd, fn): fn runs on the pump's thread whenever fd is readable; fn must read what
//   waits, or it runs again at once. Unwatch(fd) ends that (also from inside fn).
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
#include <vector>

namespace kv {

class TPollPump : public TMessagePump {
public:
    TPollPump();
    ~TPollPump() override;
    TPollPump(const TPollPump&) = delete;
    TPollPump& operator=(const TPollPump&) = delete;

    uint32_t TickCount() override;
    void ProcessMessages() override;
    void ProcessMessagesFor(uint32_t ms) override;
    void Sleep(uint32_t ms) override;
    std::unique_ptr<TPumpTimer> CreateTimer() override;
    void Synchronize(std::function<void()> fn) override;
    bool CheckSynchronize(uint32_t waitMs) override;

    void Post(std::function<void()> fn);
    void Watch(int fd, std::function<void()> onReadable);
    void Unwatch(int fd);
    void RunUntil(const std::function<bool()>& done);

    // False when the wake-up descriptor could not be made: nothing from other threads could
    // wake the pump then.
    bool Valid() const;

private:
    using TClock = std::chrono::steady_clock;
    class TPollTimer;
    struct TTimers;
    struct TWatch {
        int Fd;
        std::function<void()> OnReadable;
    };

    // One round: hand-overs, posted functions, readable descriptors, due timers. Blocks in
    // poll() up to waitMs (-1: no limit) when nothing is pending. True when anything ran.
    bool Dispatch(int waitMs);
    bool RunPosted();
    bool RunDueTimers();
    int MsToNextTimer() const;
    void Wake();

    TClock::time_point FStart;
    std::thread::id FOwner;
    int FWakeFd = -1;
    std::shared_ptr<TTimers> FTimers;
    std::vector<TWatch> FWatches;
    THandOverQueue FHandOvers;
    std::mutex FMutex;  // guards FPosted
    std::deque<std::function<void()>> FPosted;
};

}  // namespace kv
