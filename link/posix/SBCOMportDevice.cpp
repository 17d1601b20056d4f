#include "link/SBCOMportDevice.h"

#include "link/posix/CommConfigTermios.h"
#include "link/posix/KernelConsole.h"
#include "link/posix/PortLockFile.h"
#include "link/posix/PortLatency.h"
#include "link/posix/PortOpeners.h"
#include "link/posix/SBCOMportRate.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace kv {

struct TTtyDevice::TState {
    int Fd = -1;
    termios Found{};
    std::optional<uint32_t> FoundRate;
    // Requests the driver has answered with "not supported": not asked again until the next
    // Open, so a device without modem lines or error counters costs no calls per event.
    mutable std::atomic<uint8_t> Unsupported{0};
    bool ExclusiveOurs = false;
    TPortLockFile LockFile;
};

struct TEventPoll::TState {
    int Fd = -1;
    int WakeFd = -1;
};

namespace {

enum TUnsupported : uint8_t { unLsr = 1, unCounters = 2, unModem = 4 };

TDeviceError Translate(int error) {
    switch (error) {
        case ENOENT: case ENXIO: case ENODEV: return deNoDevice;
        case EACCES: case EPERM: case EROFS: return deAccess;
        case EBUSY: case EWOULDBLOCK: return deBusy;
        case ENOTTY: case EINVAL: return deNotTty;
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
    if (r < 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL))) return wrGone;
    return r == 0 ? wrTimeout : wrReady;
}

bool ModemBit(int fd, int bit, bool on) {
    return ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bit) == 0;
}

bool Supported(const std::atomic<uint8_t>& unsupported, TUnsupported request) {
    return (unsupported & request) == 0;
}

// Remembers request as unsupported when the failed call says so; returns false.
bool Refused(std::atomic<uint8_t>& unsupported, TUnsupported request) {
    if (errno == ENOTTY || errno == EINVAL) unsupported |= request;
    return false;
}

TDeviceError SetConfig(int fd, const termios& tio) {
    return tcsetattr(fd, TCSANOW, &tio) == 0 ? deNone : Translate(errno);
}

// Sets a rate termios has no speed for; deConfig when the driver fails it or falls back to
// a rate too far from it.
TDeviceError SetRate(int fd, uint32_t bits) {
    if (SetArbitraryRate(fd, bits) != 0) return deConfig;
    const auto got = ArbitraryRate(fd);
    return got && RateHonoured(bits, *got) ? deNone : deConfig;
}

TPortError Busy(TPortHolder& holder, const std::optional<TNodeOpener>& opener) {
    if (opener) holder = {opener->Pid, opener->Command, {}};
    return {deBusy, EBUSY, {}};
}

// Takes the open descriptor exclusively; busy when someone else has it. exclusiveOurs: this
// open set exclusive mode, so its close clears it.
TPortError Claim(int fd, const std::string& path, TPortHolder& holder, bool& exclusiveOurs) {
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? Busy(holder, NodeOpener(path, fd)) : Failure(errno);
    int exclusive = 0;
    if (ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive) return Busy(holder, NodeOpener(path, fd));
    if (ioctl(fd, TIOCEXCL) != 0) return Failure(errno);
    exclusiveOurs = true;
    // Exclusive mode stops neither the superuser nor whoever opened the node before: look.
    if (auto opener = NodeOpener(path, fd)) return Busy(holder, opener);
    return {deNone, 0, {}};
}

}  // namespace

TWakeEvent::TWakeEvent() : FHandle(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

TWakeEvent::~TWakeEvent() {
    if (Valid()) close(static_cast<int>(FHandle));
}

bool TWakeEvent::Valid() const { return FHandle >= 0; }

void TWakeEvent::Signal() const {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(static_cast<int>(FHandle), &one, sizeof one);
}

void TWakeEvent::Clear() const {
    uint64_t value = 0;
    [[maybe_unused]] ssize_t n = read(static_cast<int>(FHandle), &value, sizeof value);
}

TTtyDevice::TTtyDevice() : FState(std::make_unique<TState>()) {}

TTtyDevice::~TTtyDevice() { Close(); }

bool TTtyDevice::IsOpen() const { return FState->Fd >= 0; }

TPortError TTtyDevice::Open(const std::string& path) {
    Close();
    FHolder = {};
    if (IsKernelConsole(path)) return {deConsole, 0, {}};
    // The lock comes first: opening a line can already disturb it (DTR rises).
    if (const auto lock = FState->LockFile.Take(path)) {
        FHolder = {lock->Pid, lock->Pid ? CommandOf(lock->Pid) : std::string(), lock->LockFile};
        return {deBusy, 0, {}};
    }
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    TPortError error{deNone, 0, {}};
    struct stat st {};
    if (fd < 0)
        error = errno == EBUSY ? Busy(FHolder, NodeOpener(path)) : Failure(errno);
    else if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || tcgetattr(fd, &FState->Found) != 0)
        error = {deNotTty, ENOTTY, {}};
    else
        error = Claim(fd, path, FHolder, FState->ExclusiveOurs);
    if (error.Code != deNone) {
        if (fd >= 0) {
            if (std::exchange(FState->ExclusiveOurs, false)) ioctl(fd, TIOCNXCL);
            close(fd);
        }
        FState->LockFile.Release();
        return error;
    }
    FState->Fd = fd;
    FState->FoundRate = ArbitraryRate(fd);
    FState->Unsupported = 0;
    return error;
}

void TTtyDevice::Close() {
    if (FState->Fd < 0) return;
    if (std::exchange(FState->ExclusiveOurs, false)) ioctl(FState->Fd, TIOCNXCL);
    close(FState->Fd);  // also drops the advisory lock
    FState->Fd = -1;
    FState->LockFile.Release();
}

bool TTtyDevice::MakeRaw() const {
    termios tio{};
    if (tcgetattr(FState->Fd, &tio) != 0) return false;
    cfmakeraw(&tio);
    tio.c_cflag |= CREAD | CLOCAL;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    return SetConfig(FState->Fd, tio) == deNone;
}

TDeviceError TTtyDevice::Configure(const TDcb& dcb) const {
    termios tio{};
    if (tcgetattr(FState->Fd, &tio) != 0) return Translate(errno);
    const bool standardRate = DcbToTermios(dcb, tio);
    const TDeviceError error = SetConfig(FState->Fd, tio);
    if (error != deNone || standardRate) return error;
    return SetRate(FState->Fd, dcb.BaudRate);
}

void TTtyDevice::Restore() const {
    const int fd = FState->Fd;
    SetConfig(fd, FState->Found);
    if (FState->FoundRate && ArbitraryRate(fd) != FState->FoundRate)
        SetArbitraryRate(fd, *FState->FoundRate);
}

// The event character is Windows' way; Linux drivers know only the flag.
TLatencyResult TTtyDevice::AskLowLatency(uint8_t) {
    return SetLowLatency(FState->Fd, FLatencyKeep.Ours);
}

void TTtyDevice::SetEventChar(uint8_t) {}

void TTtyDevice::GiveBackLatency() {
    if (std::exchange(FLatencyKeep.Ours, false)) GiveBackLowLatency(FState->Fd);
}

void TTtyDevice::Drain(uint32_t limitMs) const {
    constexpr int SliceMs = 5;
    for (uint32_t waited = 0; waited < limitMs; waited += SliceMs) {
        if (OutQue().value_or(0) == 0 && TransmitterEmpty()) return;
        poll(nullptr, 0, SliceMs);
    }
}

std::optional<uint32_t> TTtyDevice::InQue() const {
    int n = 0;
    if (ioctl(FState->Fd, FIONREAD, &n) != 0) return std::nullopt;
    return static_cast<uint32_t>(n);
}

std::optional<uint32_t> TTtyDevice::OutQue() const {
    int n = 0;
    if (ioctl(FState->Fd, TIOCOUTQ, &n) != 0) return std::nullopt;
    return static_cast<uint32_t>(n);
}

bool TTtyDevice::TransmitterEmpty() const {
    unsigned int lsr = 0;
    if (!Supported(FState->Unsupported, unLsr)) return true;
    if (ioctl(FState->Fd, TIOCSERGETLSR, &lsr) != 0) return !Refused(FState->Unsupported, unLsr);
    return (lsr & TIOCSER_TEMT) != 0;
}

void TTtyDevice::FlushInput() const { tcflush(FState->Fd, TCIFLUSH); }
void TTtyDevice::FlushOutput() const { tcflush(FState->Fd, TCOFLUSH); }

bool TTtyDevice::SetDtr(bool on) const { return ModemBit(FState->Fd, TIOCM_DTR, on); }
bool TTtyDevice::SetRts(bool on) const { return ModemBit(FState->Fd, TIOCM_RTS, on); }

bool TTtyDevice::SetBreak(bool on) const {
    return ioctl(FState->Fd, on ? TIOCSBRK : TIOCCBRK) == 0;
}

bool TTtyDevice::ResumeOutput(bool on) const { return tcflow(FState->Fd, on ? TCOON : TCOOFF) == 0; }

std::optional<TModemLines> TTtyDevice::ModemLines() const {
    int bits = 0;
    if (!Supported(FState->Unsupported, unModem)) return std::nullopt;
    if (ioctl(FState->Fd, TIOCMGET, &bits) != 0 && !Refused(FState->Unsupported, unModem)) return std::nullopt;
    return TModemLines{(bits & TIOCM_CTS) != 0, (bits & TIOCM_DSR) != 0,
                       (bits & TIOCM_CAR) != 0, (bits & TIOCM_RNG) != 0};
}

std::optional<TLineCounters> TTtyDevice::Counters() const {
    serial_icounter_struct c{};
    if (!Supported(FState->Unsupported, unCounters)) return std::nullopt;
    if (ioctl(FState->Fd, TIOCGICOUNT, &c) != 0 && !Refused(FState->Unsupported, unCounters)) return std::nullopt;
    auto u = [](int v) { return static_cast<uint32_t>(v); };
    return TLineCounters{u(c.frame), u(c.overrun), u(c.parity), u(c.brk), u(c.buf_overrun)};
}

TIoResult TTtyDevice::Read(void* buffer, size_t count) const {
    ssize_t n;
    while (Interrupted(n = read(FState->Fd, buffer, count))) {
    }
    if (n > 0) return {static_cast<size_t>(n), false};
    // A raw terminal reads 0 both when nothing waits and after a hang-up: poll tells them apart.
    if (n == 0) return {0, Wait(FState->Fd, POLLIN, 0) == wrGone};
    return {0, errno != EAGAIN && Translate(errno) == deGone};
}

TIoResult TTtyDevice::Write(const void* buffer, size_t count) const {
    ssize_t n;
    while (Interrupted(n = write(FState->Fd, buffer, count))) {
    }
    if (n >= 0) return {static_cast<size_t>(n), false};
    return {0, errno != EAGAIN && Translate(errno) == deGone};
}

TWaitResult TTtyDevice::WaitReadable(int timeoutMs) const { return Wait(FState->Fd, POLLIN, timeoutMs); }
TWaitResult TTtyDevice::WaitWritable(int timeoutMs) const {
    return Wait(FState->Fd, POLLOUT, timeoutMs);
}

TEventPoll::TEventPoll() : FState(std::make_unique<TState>()) {}

TEventPoll::~TEventPoll() {
    if (FState->Fd >= 0) close(FState->Fd);
}

bool TEventPoll::Watch(const TTtyDevice& device, const TWakeEvent& wake) {
    const int deviceFd = device.FState->Fd;
    FState->Fd = epoll_create1(EPOLL_CLOEXEC);
    FState->WakeFd = static_cast<int>(wake.FHandle);
    epoll_event input{EPOLLIN | EPOLLET, {.fd = deviceFd}};
    epoll_event woken{EPOLLIN, {.fd = FState->WakeFd}};
    return FState->Fd >= 0 && epoll_ctl(FState->Fd, EPOLL_CTL_ADD, deviceFd, &input) == 0 &&
           epoll_ctl(FState->Fd, EPOLL_CTL_ADD, FState->WakeFd, &woken) == 0;
}

TEventPoll::TResult TEventPoll::Wait(int timeoutMs) const {
    epoll_event events[2];
    int n;
    while (Interrupted(n = epoll_wait(FState->Fd, events, 2, timeoutMs))) {
    }
    TResult result;
    result.Gone = n < 0;
    for (int i = 0; i < n; ++i) {
        const uint32_t e = events[i].events;
        if (events[i].data.fd == FState->WakeFd) {
            result.Woken = true;
        } else {
            result.Input = (e & EPOLLIN) != 0;
            result.Gone = result.Gone || (e & (EPOLLHUP | EPOLLERR)) != 0;
        }
    }
    return result;
}

}  // namespace kv
