#include "tools/devsim/sim/posix/PtyLink.h"

#include "tools/devsim/sim/SimPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace kv {

namespace {

constexpr uint64_t cNsPerMs = 1000000;
constexpr uint64_t cIdleWaitNs = 100 * cNsPerMs;
constexpr uint64_t cClosedCheckNs = 10 * cNsPerMs;
// Reply bytes due this close together go out in one write.
constexpr uint64_t cWriteSlackNs = 200000;
// The FIFO is refilled a USB packet at a time.
constexpr size_t cTxRefillBytes = 64;

constexpr std::pair<speed_t, TBaudRate> cSpeeds[] = {
    {B110, cbr110},     {B300, cbr300},     {B600, cbr600},     {B1200, cbr1200},
    {B2400, cbr2400},   {B4800, cbr4800},   {B9600, cbr9600},   {B19200, cbr19200},
    {B38400, cbr38400}, {B57600, cbr57600}, {B115200, cbr115200}};

timespec Span(uint64_t ns) {
    return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

}  // namespace

TPtyLink::TPtyLink(TDeviceModel& model, TUsbChip usb)
    : FModel(model), FStartNs(NowNs()), FUsb(usb) {}

TPtyLink::~TPtyLink() {
    if (FMaster >= 0) close(FMaster);
    if (FOpenWatch >= 0) close(FOpenWatch);
}

uint64_t TPtyLink::NowNs() const {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

bool TPtyLink::Open(std::string& error) {
    FMaster = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (FMaster < 0 || grantpt(FMaster) != 0 || unlockpt(FMaster) != 0) {
        error = std::string("cannot make a pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    FSlavePath = ptsname(FMaster);
    // Opening and closing the slave once also puts the master into its hang-up state, from
    // which the tool's first open is seen.
    const int slave = open(FSlavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    if (slave < 0 || tcgetattr(slave, &settings) != 0) {
        error = "cannot open " + FSlavePath + ": " + std::strerror(errno);
        if (slave >= 0) close(slave);
        return false;
    }
    cfmakeraw(&settings);
    cfsetspeed(&settings, B2400);
    tcsetattr(slave, TCSANOW, &settings);
    close(slave);
    FOpenWatch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (FOpenWatch >= 0 && inotify_add_watch(FOpenWatch, FSlavePath.c_str(), IN_OPEN) < 0) {
        close(FOpenWatch);
        FOpenWatch = -1;
    }
    return true;
}

TBaudRate TPtyLink::HostRate() const {
    termios settings{};
    if (tcgetattr(FMaster, &settings) != 0) return cbr110;
    const speed_t speed = cfgetospeed(&settings);
    for (const auto& [code, rate] : cSpeeds)
        if (code == speed) return rate;
    return cbr110;  // a rate the devices never use: whatever comes is garbage to them
}

void TPtyLink::Run(const std::function<bool(bool idle, bool hostOpen)>& stop) {
    for (;;) {
        const uint64_t now = NowNs();
        DeliverDue(now);
        WriteDue(now);
        if (FModel.Vanished()) {
            close(FMaster);
            FMaster = -1;
            return;
        }
        if (stop(FToHost.empty() && FFromHost.empty(), FHostOpen)) return;
        WaitUntil(NextDeadline(NowNs()));
    }
}

uint64_t TPtyLink::NextDeadline(uint64_t nowNs) const {
    uint64_t deadline = nowNs + cIdleWaitNs;
    if (!FFromHost.empty()) deadline = std::min(deadline, FFromHost.front().EndNs);
    if (!FToHost.empty()) deadline = std::min(deadline, FToHost.front().AtNs);
    if (const auto tick = FUsb.TimerReleaseNs()) deadline = std::min(deadline, *tick);
    const uint32_t fifo = FUsb.Chip().TxFifoBytes;
    if (FUsb.Chip().Present() && TxRoom(nowNs) < cTxRefillBytes && fifo > cTxRefillBytes) {
        const uint64_t refill = (fifo - cTxRefillBytes) * TSimPort::ByteTimeNs(HostRate());
        deadline = std::min(deadline, FHostLineFreeNs > refill ? FHostLineFreeNs - refill : nowNs);
    }
    return deadline;
}

size_t TPtyLink::TxRoom(uint64_t nowNs) const {
    if (!FUsb.Chip().Present()) return SIZE_MAX;
    if (FHostLineFreeNs <= nowNs) return FUsb.Chip().TxFifoBytes;
    const uint64_t byteNs = TSimPort::ByteTimeNs(HostRate());
    const uint64_t onTheirWay = (FHostLineFreeNs - nowNs + byteNs - 1) / byteNs;
    return onTheirWay >= FUsb.Chip().TxFifoBytes ? 0 : FUsb.Chip().TxFifoBytes - onTheirWay;
}

void TPtyLink::WaitUntil(uint64_t deadlineNs) {
    const uint64_t now = NowNs();
    const uint64_t span = deadlineNs > now ? deadlineNs - now : 0;
    pollfd master{FMaster, POLLIN, 0};
    if (FHostOpen) {
        if (TxRoom(now) == 0) master.events = 0;  // the FIFO is full: the host's bytes wait
        const timespec timeout = Span(span);
        if (ppoll(&master, 1, &timeout, nullptr) <= 0) return;
        if (master.revents & POLLIN) ReadHost(NowNs());
        if (master.revents & POLLHUP) SetHostOpen(false, NowNs());
        return;
    }
    WaitWhileClosed(span);
    if (poll(&master, 1, 0) >= 0 && !(master.revents & POLLHUP)) SetHostOpen(true, NowNs());
}

// The master reports a hang-up at once while the port is closed, so it cannot be waited on;
// the slave's open is, or else a short time. Any open wakes the wait (the link's own ones too);
// the caller looks at the hang-up state after it.
void TPtyLink::WaitWhileClosed(uint64_t spanNs) {
    pollfd opened{FOpenWatch, POLLIN, 0};  // a negative descriptor is ignored: a plain sleep
    const timespec timeout = Span(std::min(spanNs, cClosedCheckNs));
    if (ppoll(&opened, 1, &timeout, nullptr) <= 0) return;
    uint8_t events[512];
    while (read(FOpenWatch, events, sizeof events) > 0) {
    }
}

void TPtyLink::SetHostOpen(bool open, uint64_t nowNs) {
    if (open == FHostOpen) return;
    FHostOpen = open;
    const uint64_t nowMs = (nowNs - FStartNs) / cNsPerMs;
    FUsb.Start(nowNs);
    if (open) {
        Schedule(FModel.HostOpened(nowMs), nowNs);
        return;
    }
    // What the host wrote before it closed has left; what the device still says is lost.
    DeliverDue(UINT64_MAX);
    FToHost.clear();
    FReplyLineFreeNs = 0;
    FModel.HostClosed(nowMs);
}

void TPtyLink::ReadHost(uint64_t nowNs) {
    uint8_t buffer[4096];
    for (;;) {
        const size_t room = std::min(sizeof buffer, TxRoom(nowNs));
        if (room == 0) return;
        const ssize_t got = read(FMaster, buffer, room);
        if (got <= 0) return;
        const TBaudRate rate = HostRate();
        const uint64_t lineNs = TSimPort::ByteTimeNs(rate) * static_cast<uint64_t>(got);
        FHostLineFreeNs = std::max(nowNs, FHostLineFreeNs) + lineNs;
        FFromHost.push_back({FHostLineFreeNs, rate, {buffer, buffer + got}});
        FStats.HostLineNs += lineNs;
        FStats.BytesFromHost += static_cast<uint64_t>(got);
    }
}

void TPtyLink::DeliverDue(uint64_t nowNs) {
    while (!FFromHost.empty() && FFromHost.front().EndNs <= nowNs) {
        const THostBatch batch = std::move(FFromHost.front());
        FFromHost.pop_front();
        const uint64_t atMs = (batch.EndNs - FStartNs) / cNsPerMs;
        Schedule(FModel.Receive(atMs, batch.Bytes.data(), batch.Bytes.size(), batch.Rate),
                 batch.EndNs);
    }
}

void TPtyLink::Schedule(const std::vector<TSimChunk>& chunks, uint64_t fromNs) {
    for (const TSimChunk& chunk : chunks) {
        const uint64_t byteNs = TSimPort::ByteTimeNs(chunk.Rate);
        uint64_t at = std::max(fromNs + chunk.DelayMs * cNsPerMs, FReplyLineFreeNs);
        for (uint8_t byte : chunk.Bytes) {
            at += byteNs;
            FToHost.push_back({at, byte, chunk.Rate});
        }
        FReplyLineFreeNs = at;
        fromNs = at;
        FStats.DeviceDelayMs += chunk.DelayMs;
        FStats.DeviceLineNs += byteNs * chunk.Bytes.size();
        FStats.BytesToHost += chunk.Bytes.size();
    }
}

std::vector<uint8_t> TPtyLink::DueForHost(uint64_t nowNs) {
    std::vector<uint8_t> due;
    const TBaudRate hostRate = FToHost.empty() ? cbr110 : HostRate();
    while (!FToHost.empty() && FToHost.front().AtNs <= nowNs + cWriteSlackNs) {
        const TReplyByte reply = FToHost.front();
        FToHost.pop_front();
        if (!FHostOpen || reply.Rate != hostRate) continue;
        if (FUsb.Chip().Present()) FUsb.Arrive(reply.AtNs, reply.Byte);
        else due.push_back(reply.Byte);
    }
    if (FUsb.Chip().Present()) due = FUsb.TakeDue(nowNs + cWriteSlackNs);
    return due;
}

void TPtyLink::WriteDue(uint64_t nowNs) {
    const std::vector<uint8_t> due = DueForHost(nowNs);
    if (due.empty()) return;
    // When the host's input is full or gone, the bytes are lost, as on a real line.
    const ssize_t written = write(FMaster, due.data(), due.size());
    static_cast<void>(written);
}

}  // namespace kv
