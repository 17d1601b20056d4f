/*
 * Waits in poll() on an eventfd and the watched descriptors together. Wake makes the eventfd
 * readable, which ends a wait in progress; WaitSystem then drains it and runs the handlers of
 * ready descriptors.
 */
#include "platform/posix/PollPump.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace kv {

TPollPump::TPollPump() : FWakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TPollPump::~TPollPump() {
    // Comes before the close, while Wake still has a valid descriptor to write to.
    Shut();
    if (FWakeFd >= 0) close(FWakeFd);
}

bool TPollPump::Valid() const { return FWakeFd >= 0; }

void TPollPump::Watch(int fd, std::function<void()> onReadable) {
    FWatches.push_back({fd, std::move(onReadable)});
}

void TPollPump::Unwatch(int fd) {
    for (TWatch& w : FWatches)
        if (w.Fd == fd) w.OnReadable = nullptr;  // the entry goes at the next round
}

void TPollPump::Wake() {
    const uint64_t one = 1;
    if (FWakeFd >= 0) (void)!write(FWakeFd, &one, sizeof one);
}

bool TPollPump::WaitSystem(int timeoutMs) {
    std::erase_if(FWatches, [](const TWatch& w) { return !w.OnReadable; });
    // poll ignores a negative descriptor, so a failed eventfd does no harm here.
    std::vector<pollfd> fds{{FWakeFd, POLLIN, 0}};
    for (const TWatch& w : FWatches) fds.push_back({w.Fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), timeoutMs) <= 0) return false;
    uint64_t count = 0;
    // One read resets the counter, however many wakes were written.
    if (fds[0].revents & POLLIN) (void)!read(FWakeFd, &count, sizeof count);
    bool ran = false;
    // Looked up by descriptor: a handler may add or end watches, or process messages.
    for (size_t i = 1; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        // A copy, because the handler may clear its own entry with Unwatch or make FWatches
        // reallocate with Watch.
        std::function<void()> fn;
        for (const TWatch& w : FWatches)
            if (w.Fd == fds[i].fd && w.OnReadable) fn = w.OnReadable;
        if (fn) fn();
        ran = true;
    }
    return ran;
}

}  // namespace kv
