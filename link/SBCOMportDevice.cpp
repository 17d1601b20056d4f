/*
 * Wraps the system calls on a serial line, together with the wake event and epoll set that let a
 * thread wait for it. Open takes the lock file, opens the node, checks that it is a terminal and
 * claims it; only then does it store the descriptor that the other methods use. Failures come back
 * as values, and reads, writes and waits interrupted by a signal are repeated. Optional requests
 * that the driver refuses are noted in FUnsupported, which the next successful Open clears.
 */
#include "link/SBCOMportDevice.h"

#include "link/SBCOMportRate.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kv {

namespace {

TDeviceError Translate(int error) {
    switch (error) {
        case ENOENT: case ENXIO: case ENODEV: return deNoDevice;
        case EACCES: case EPERM: case EROFS: return deAccess;
        case EBUSY: case EWOULDBLOCK: return deBusy;
        case ENOTTY: case EINVAL: return deNotTty;
        // Linux answers EIO on a terminal that has hung up; Read and Write turn this code into
        // their gone flag.
        case EIO: case EPIPE: return deGone;
        default: return deOther;
    }
}

TPortError Failure(int error) { return {Translate(error), error, {}}; }

bool Interrupted(int result) { return result < 0 && errno == EINTR; }

TWaitResult Wait(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    int r;
    while (Interrupted(r = poll(&p, 1, timeoutMs))) {
    }
    // poll reports these three flags unasked. They are tested first, so a hang-up wins even when
    // input is still readable.
    if (r < 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL))) return wrGone;
    return r == 0 ? wrTimeout : wrReady;
}

bool ModemBit(int fd, int bit, bool on) {
    return ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bit) == 0;
}

}  // namespace

TWakeEvent::TWakeEvent() : FFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

TWakeEvent::~TWakeEvent() {
    if (FFd >= 0) close(FFd);
}

void TWakeEvent::Signal() const {
    const uint64_t one = 1;
    // Signals add up in the eventfd counter, so several before a Clear make one wake-up. A write
    // refused because the counter is full loses nothing, as the event is readable already.
    [[maybe_unused]] ssize_t n = write(FFd, &one, sizeof one);
}

void TWakeEvent::Clear() const {
    uint64_t value = 0;
    // One read resets the whole counter; with nothing signalled it returns at once, because the
    // descriptor is non-blocking.
    [[maybe_unused]] ssize_t n = read(FFd, &value, sizeof value);
}

TTtyDevice::~TTtyDevice() { Close(); }

TPortError TTtyDevice::Open(const std::string& path, termios& found) {
    Close();
    FHolder = {};
    // The lock comes first: opening a line can already disturb it (DTR rises).
    if (const auto lock = FLockFile.Take(path)) {
        FHolder = {lock->Pid, lock->Pid ? CommandOf(lock->Pid) : std::string(), lock->LockFile};
        return {deBusy, 0, {}};
    }
    // O_NONBLOCK keeps open from waiting for a carrier and later makes Read and Write return at
    // once. O_NOCTTY keeps the line from becoming the controlling terminal, whose hang-up would
    // signal this process.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    TPortError error{deNone, 0, {}};
    struct stat st {};
    if (fd < 0)
        error = errno == EBUSY ? Busy(NodeOpener(path)) : Failure(errno);
    else if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || tcgetattr(fd, &found) != 0)
        error = {deNotTty, ENOTTY, {}};
    else
        error = Claim(fd, path);
    if (error.Code != deNone) {
        if (fd >= 0) {
            // Exclusive mode belongs to the terminal, not to the descriptor, so it would outlast
            // this close while another process has the node open.
            if (std::exchange(FExclusiveOurs, false)) ioctl(fd, TIOCNXCL);
            close(fd);
        }
        FLockFile.Release();
        return error;
    }
    FFd = fd;
    FFoundRate = ArbitraryRate(fd);
    FUnsupported = 0;
    return error;
}

TPortError TTtyDevice::Claim(int fd, const std::string& path) {
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? Busy(NodeOpener(path, fd)) : Failure(errno);
    int exclusive = 0;
    // Asked before TIOCEXCL, since afterwards the flag would be set by this claim itself. A kernel
    // that cannot answer does not stop the claim.
    if (ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive) return Busy(NodeOpener(path, fd));
    if (ioctl(fd, TIOCEXCL) != 0) return Failure(errno);
    // Set only once TIOCEXCL has succeeded, so the clean-up in Open and Close does not lift
    // another program's exclusive mode.
    FExclusiveOurs = true;
    // Exclusive mode stops neither the superuser nor whoever opened the node before: look.
    if (auto opener = NodeOpener(path, fd)) return Busy(opener);
    return {deNone, 0, {}};
}

TPortError TTtyDevice::Busy(const std::optional<TNodeOpener>& opener) {
    if (opener) FHolder = {opener->Pid, opener->Command, {}};
    return {deBusy, EBUSY, {}};
}

void TTtyDevice::Close() {
    if (FFd < 0) return;
    if (std::exchange(FExclusiveOurs, false)) ioctl(FFd, TIOCNXCL);
    close(FFd);  // also drops the advisory lock
    FFd = -1;
    FLockFile.Release();
}

bool TTtyDevice::GetConfig(termios& tio) const { return tcgetattr(FFd, &tio) == 0; }

TDeviceError TTtyDevice::SetConfig(const termios& tio) const {
    return tcsetattr(FFd, TCSANOW, &tio) == 0 ? deNone : Translate(errno);
}

void TTtyDevice::Restore(const termios& found) const {
    SetConfig(found);
    // The plain termios call may not carry a rate without a speed constant, so the rate read at
    // Open is compared and set again if it differs.
    if (FFoundRate && ArbitraryRate(FFd) != FFoundRate) SetArbitraryRate(FFd, *FFoundRate);
}

TPortError TTtyDevice::SetRate(uint32_t bits) const {
    if (const int error = SetArbitraryRate(FFd, bits)) return {deConfig, error, {}};
    const auto got = ArbitraryRate(FFd);
    // The driver may accept a rate and run at another: 14400 answered with 9600 ends here, with
    // error 0 because no call failed.
    if (!got || !RateHonoured(bits, *got)) return {deConfig, 0, {}};
    return {deNone, 0, {}};
}

void TTtyDevice::Drain(uint32_t limitMs) const {
    constexpr int SliceMs = 5;
    // Time is counted in slices: a limit of 12 ms allows three sleeps, about 15 ms, and a limit of
    // 0 returns without looking.
    for (uint32_t waited = 0; waited < limitMs; waited += SliceMs) {
        // An empty queue is not enough, as the last bytes may still be in the UART. A queue that
        // cannot be read counts as empty.
        if (OutQue().value_or(0) == 0 && TransmitterEmpty()) return;
        poll(nullptr, 0, SliceMs);
    }
}

std::optional<uint32_t> TTtyDevice::InQue() const {
    int n = 0;
    if (ioctl(FFd, FIONREAD, &n) != 0) return std::nullopt;
    return static_cast<uint32_t>(n);
}

std::optional<uint32_t> TTtyDevice::OutQue() const {
    int n = 0;
    if (ioctl(FFd, TIOCOUTQ, &n) != 0) return std::nullopt;
    return static_cast<uint32_t>(n);
}

// Must directly follow the failed ioctl, because it reads errno. Only "unknown request" errors are
// remembered; the constant false result lets callers use it inside their conditions.
bool TTtyDevice::Refused(TUnsupported request) const {
    if (errno == ENOTTY || errno == EINVAL) FUnsupported |= request;
    return false;
}

bool TTtyDevice::TransmitterEmpty() const {
    unsigned int lsr = 0;
    // A driver that cannot tell counts as empty; otherwise Drain would run to its limit on every
    // call.
    if (!Supported(unLsr)) return true;
    if (ioctl(FFd, TIOCSERGETLSR, &lsr) != 0) return !Refused(unLsr);
    return (lsr & TIOCSER_TEMT) != 0;
}

void TTtyDevice::FlushInput() const { tcflush(FFd, TCIFLUSH); }
void TTtyDevice::FlushOutput() const { tcflush(FFd, TCOFLUSH); }

bool TTtyDevice::SetDtr(bool on) const { return ModemBit(FFd, TIOCM_DTR, on); }
bool TTtyDevice::SetRts(bool on) const { return ModemBit(FFd, TIOCM_RTS, on); }

bool TTtyDevice::SetBreak(bool on) const {
    return ioctl(FFd, on ? TIOCSBRK : TIOCCBRK) == 0;
}

bool TTtyDevice::ResumeOutput(bool on) const { return tcflow(FFd, on ? TCOON : TCOOFF) == 0; }

std::optional<TModemLines> TTtyDevice::ModemLines() const {
    int bits = 0;
    if (!Supported(unModem)) return std::nullopt;
    if (ioctl(FFd, TIOCMGET, &bits) != 0 && !Refused(unModem)) return std::nullopt;
    return TModemLines{(bits & TIOCM_CTS) != 0, (bits & TIOCM_DSR) != 0,
                       (bits & TIOCM_CAR) != 0, (bits & TIOCM_RNG) != 0};
}

std::optional<TLineCounters> TTtyDevice::Counters() const {
    serial_icounter_struct c{};
    if (!Supported(unCounters)) return std::nullopt;
    if (ioctl(FFd, TIOCGICOUNT, &c) != 0 && !Refused(unCounters)) return std::nullopt;
    auto u = [](int v) { return static_cast<uint32_t>(v); };
    return TLineCounters{u(c.frame), u(c.overrun), u(c.parity), u(c.brk), u(c.buf_overrun)};
}

TIoResult TTtyDevice::Read(void* buffer, size_t count) const {
    ssize_t n;
    while (Interrupted(n = read(FFd, buffer, count))) {
    }
    if (n > 0) return {static_cast<size_t>(n), false};
    // A raw terminal reads 0 both when nothing waits and after a hang-up: poll tells them apart.
    if (n == 0) return {0, Wait(FFd, POLLIN, 0) == wrGone};
    // EAGAIN only means that nothing is waiting, so it is not a lost device.
    return {0, errno != EAGAIN && Translate(errno) == deGone};
}

TIoResult TTtyDevice::Write(const void* buffer, size_t count) const {
    ssize_t n;
    while (Interrupted(n = write(FFd, buffer, count))) {
    }
    // The count may be less than asked for when the output queue fills; the caller has to send the
    // rest.
    if (n >= 0) return {static_cast<size_t>(n), false};
    return {0, errno != EAGAIN && Translate(errno) == deGone};
}

TWaitResult TTtyDevice::WaitReadable(int timeoutMs) const { return Wait(FFd, POLLIN, timeoutMs); }
TWaitResult TTtyDevice::WaitWritable(int timeoutMs) const {
    return Wait(FFd, POLLOUT, timeoutMs);
}

TEventPoll::~TEventPoll() {
    if (FFd >= 0) close(FFd);
}

bool TEventPoll::Watch(const TTtyDevice& device, const TWakeEvent& wake) {
    FFd = epoll_create1(EPOLL_CLOEXEC);
    FWakeFd = wake.Handle();
    // Edge-triggered: input is reported when it arrives, not for as long as bytes stay unread, so
    // a waiting thread does not spin. The wake event is level-triggered and keeps reporting until
    // Clear.
    epoll_event input{EPOLLIN | EPOLLET, {.fd = device.Handle()}};
    epoll_event woken{EPOLLIN, {.fd = FWakeFd}};
    return FFd >= 0 && epoll_ctl(FFd, EPOLL_CTL_ADD, device.Handle(), &input) == 0 &&
           epoll_ctl(FFd, EPOLL_CTL_ADD, FWakeFd, &woken) == 0;
}

TEventPoll::TResult TEventPoll::Wait(int timeoutMs) const {
    epoll_event events[2];
    int n;
    while (Interrupted(n = epoll_wait(FFd, events, 2, timeoutMs))) {
    }
    TResult result;
    // A failed wait counts as a lost device; n is then negative and the loop below is skipped.
    result.Gone = n < 0;
    for (int i = 0; i < n; ++i) {
        const uint32_t e = events[i].events;
        if (events[i].data.fd == FWakeFd) {
            result.Woken = true;
        } else {
            result.Input = (e & EPOLLIN) != 0;
            result.Gone = result.Gone || (e & (EPOLLHUP | EPOLLERR)) != 0;
        }
    }
    return result;
}

}  // namespace kv
