#include "link/posix/PortLatency.h"

#include <cerrno>
#include <linux/serial.h>
#include <sys/ioctl.h>

namespace kv {

namespace {

bool Flagged(int fd, serial_struct& info) {
    return ioctl(fd, TIOCGSERIAL, &info) == 0 && (info.flags & ASYNC_LOW_LATENCY) != 0;
}

}  // namespace

TLatencyResult SetLowLatency(int fd, bool& ours) {
    ours = false;
    serial_struct info{};
    if (ioctl(fd, TIOCGSERIAL, &info) != 0) return {laRefused, errno};
    if (info.flags & ASYNC_LOW_LATENCY) return {laAlreadyLow, 0};
    info.flags |= ASYNC_LOW_LATENCY;
    if (ioctl(fd, TIOCSSERIAL, &info) != 0) return {laRefused, errno};
    // A driver may answer success and keep its flags as they were: read back what holds.
    serial_struct now{};
    if (!Flagged(fd, now)) return {laRefused, 0};
    ours = true;
    return {laAccepted, 0};
}

void GiveBackLowLatency(int fd) {
    serial_struct info{};
    if (!Flagged(fd, info)) return;
    info.flags &= ~ASYNC_LOW_LATENCY;
    ioctl(fd, TIOCSSERIAL, &info);
}

}  // namespace kv
