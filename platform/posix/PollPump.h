#pragma once
// TPollPump: a message pump without any toolkit, on poll() and the monotonic clock, for the
// headless front end (and any other program that has no window) on a POSIX system. The clock,
// timers, hand-overs, Post and RunUntil are TSteadyPump's (platform/SteadyPump.h).
//
// Beyond TSteadyPump:
// - Watch(fd, fn): fn runs on the pump's thread whenever fd is readable; fn must read what
//   waits, or it runs again at once. Unwatch(fd) ends that (also from inside fn).
//
// Threading: as TSteadyPump; Post may not be called from a signal handler (use a watched
// descriptor).

#include "platform/SteadyPump.h"

#include <functional>
#include <vector>

namespace kv {

class TPollPump : public TSteadyPump {
public:
    TPollPump();
    ~TPollPump() override;

    void Watch(int fd, std::function<void()> onReadable);
    void Unwatch(int fd);

    // False when the wake-up descriptor could not be made: nothing from other threads could
    // wake the pump then.
    bool Valid() const;

protected:
    bool WaitSystem(int timeoutMs) override;
    void Wake() override;

private:
    struct TWatch {
        int Fd;
        std::function<void()> OnReadable;
    };

    int FWakeFd = -1;
    std::vector<TWatch> FWatches;
};

}  // namespace kv
