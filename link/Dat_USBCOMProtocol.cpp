#include "link/Dat_USBCOMProtocol.h"

#include "link/Crc16.h"

#include <algorithm>
#include <cstdio>

namespace kv {

namespace {

constexpr int cAttempts = 3;
constexpr uint16_t cPollMs = 50;
constexpr int cDrainIdleSteps = 10;
constexpr int cCollectIdleSteps = 20;  // one second without data
constexpr uint16_t cPreWaitStepMs = 10;
constexpr uint32_t cBadCrcPauseMs = 200;
constexpr uint32_t cDrainStuckMs = cDrainIdleSteps * cPollMs;
constexpr uint32_t cSilenceMs = cCollectIdleSteps * cPollMs;
constexpr uint64_t cBitsPerByte = 11;  // start, eight data, parity, stop

uint16_t Le16(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

void PutLe16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

bool TrailingCrcMatches(const std::vector<uint8_t>& frame) {
    const size_t body = frame.size() - 2;
    return Crc16(frame.data(), 0, body) == Le16(frame, body);
}

bool IsStatusFrame(const std::vector<uint8_t>& reply) {
    return reply.size() == cStatusFrameSize && reply[0] == cFrameMark &&
           Le16(reply, 1) == cStatusFrameSize;
}

template <typename... TArgs>
std::string Format(const char* format, TArgs... args) {
    char text[32];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

}  // namespace

TrecDeviceID DecodeIdentity(const std::array<uint8_t, cIdentityReplySize>& reply) {
    const unsigned number = std::min<unsigned>(reply[6] | (reply[7] << 8), 9999);
    const unsigned group = std::min<unsigned>(reply[8], 99);
    TrecDeviceID id;
    id.DevType = reply[4];
    id.DevSubType = reply[5];
    id.IdText = Format("%02u%02u%02u%04u", unsigned{reply[4]}, unsigned{reply[5]}, group, number);
    id.IdGroup3Text = Format("%02u", group);
    id.InfoA = reply[9];
    id.InfoB = reply[10];
    id.AuxVersion = Format("%02u.%02u", unsigned{reply[11]}, unsigned{reply[12]});
    id.ProgVersion =
        Format("%u.%02u.%02u", unsigned{reply[13]}, unsigned{reply[14]}, unsigned{reply[15]});
    id.InfoC = reply[16];
    return id;
}

std::vector<uint8_t> BuildStatusFrame(uint8_t statusClass, uint8_t code) {
    std::vector<uint8_t> frame{cFrameMark, cStatusFrameSize, 0, statusClass, code, 0, 0};
    PutLe16(frame, 5, Crc16(frame.data(), 0, 5));
    return frame;
}

TClassProt2Block::TClassProt2Block(TSerialPort& port, TMessagePump& pump)
    : FPort(port), FPump(pump) {}

bool TClassProt2Block::BuildFrame(const std::vector<uint16_t>& route,
                                  const std::vector<uint8_t>& data, uint8_t cmd) {
    const size_t n = std::min(route.size(), cMaxRouteAddresses);
    const size_t length = 2 * n + data.size() + 7;
    FRequest.clear();
    if (length > cMaxFrameSize) return false;
    FRequest.assign(length, 0);
    FRequest[0] = cFrameMark;
    PutLe16(FRequest, 1, static_cast<uint16_t>(length));
    FRequest[3] = static_cast<uint8_t>(n);
    for (size_t k = 0; k < n; ++k) {
        FRequest[4 + 2 * k] = static_cast<uint8_t>(route[k] >> 8);
        FRequest[5 + 2 * k] = static_cast<uint8_t>(route[k]);
    }
    FRequest[4 + 2 * n] = cmd;
    std::copy(data.begin(), data.end(), FRequest.begin() + 5 + 2 * n);
    PutLe16(FRequest, length - 2, Crc16(FRequest.data(), 0, length - 2));
    return true;
}

void TClassProt2Block::SendRequest() {
    FPort.PurgeIn();
    FPort.PurgeOut();
    FPort.Write(FRequest.data(), static_cast<int32_t>(FRequest.size()), 1);
    FRequestCrossedAt = FPump.TickCount() + LineMs(static_cast<uint32_t>(FRequest.size()));
}

int32_t TClassProt2Block::Identify(TrecDeviceID& deviceID, uint16_t address) {
    deviceID = TrecDeviceID{};
    const std::vector<uint16_t> route =
        address == 0 ? std::vector<uint16_t>{} : std::vector<uint16_t>{address};
    BuildFrame(route, {}, cCmdIdentify);
    int32_t result = prOk;
    for (int attempt = 0; attempt < cAttempts; ++attempt) {
        SendRequest();
        const size_t got = CollectInto(cIdentityReplySize);
        if (got == 0) {
            result = prNoReply;
        } else if (got < cIdentityReplySize) {
            if (!CheckStatusReply(FReply, result)) return result;
        } else {
            result = JudgeIdentity(deviceID);
            if (result == prOk) return result;
        }
    }
    return result;
}

int32_t TClassProt2Block::JudgeIdentity(TrecDeviceID& deviceID) {
    if (FReply[0] != cFrameMark || Le16(FReply, 1) != cIdentityReplySize || FReply[3] != 0)
        return prBadReply;
    if (!TrailingCrcMatches(FReply)) return prBadCrc;
    std::array<uint8_t, cIdentityReplySize> reply;
    std::copy_n(FReply.begin(), cIdentityReplySize, reply.begin());
    deviceID = DecodeIdentity(reply);
    return prOk;
}

bool TClassProt2Block::CheckStatusReply(const std::vector<uint8_t>& reply, int32_t& result) {
    result = prBadReply;
    if (!IsStatusFrame(reply)) return true;
    const uint8_t statusClass = reply[3];
    const uint8_t code = reply[4];
    if (statusClass == 0 || (statusClass == 1 && code == 0)) {
        result = prOk;
        return true;
    }
    if (statusClass != 1) return true;
    switch (code) {
        case 1: result = prStatusCode1; return false;
        case 2: result = prStatusCode2; return false;
        case 3: result = prStatusCode3; return false;
        case 4: result = prStatusCode4; return false;
        default: return true;
    }
}

int32_t TClassProt2Block::WriteBlock(uint32_t address, const std::vector<uint8_t>& data,
                                     uint16_t waitMs) {
    if (data.size() + cWriteBlockOverhead > cMaxFrameSize) return prBadReply;
    std::vector<uint8_t> payload(6 + data.size());
    PutLe16(payload, 0, static_cast<uint16_t>(data.size()));
    PutLe16(payload, 2, static_cast<uint16_t>(address));
    PutLe16(payload, 4, static_cast<uint16_t>(address >> 16));
    std::copy(data.begin(), data.end(), payload.begin() + 6);
    BuildFrame({}, payload, cCmdWriteBlock);
    int32_t result = prBadReply;
    for (int attempt = 0; attempt < cAttempts; ++attempt) {
        SendRequest();
        PreWait(waitMs);
        CollectInto(cStatusFrameSize);
        result = JudgeAcknowledgement();
        if (result == prOk) break;
        if (result == prBadCrc) FPump.Sleep(cBadCrcPauseMs);
    }
    return result;
}

int32_t TClassProt2Block::JudgeAcknowledgement() {
    if (FReply.size() != cStatusFrameSize) return prBadReply;
    if (!TrailingCrcMatches(FReply)) return prBadCrc;
    if (FReply[3] != 0) return prBadReply;
    if (!IsStatusFrame(FReply)) return prBadReply;
    return prOk;
}

void TClassProt2Block::PreWait(uint16_t waitMs) {
    if (FLineDriven) {
        PreWaitByLine(waitMs);
        return;
    }
    for (int step = 0; step < waitMs / cPreWaitStepMs; ++step) {
        if (FPort.InQueCount() >= cStatusFrameSize) return;
        FPump.ProcessMessagesFor(cPreWaitStepMs);
    }
}

size_t TClassProt2Block::CollectInto(size_t count) {
    FReply.assign(count, 0);
    FReply.resize(CollectReply(FReply.data(), static_cast<uint32_t>(count)));
    return FReply.size();
}

// Gives up once the queue has not shrunk for ten steps in a row, so a stuck driver cannot hold
// the transaction, while a long frame at a slow rate may drain as long as it keeps moving.
void TClassProt2Block::DrainOutput() {
    if (FLineDriven) {
        DrainOutputByLine();
        return;
    }
    uint32_t previous = FPort.OutQueCount();
    int idle = 0;
    while (previous != 0 && idle < cDrainIdleSteps) {
        DelayMs(cPollMs);
        const uint32_t current = FPort.OutQueCount();
        idle = current >= previous ? idle + 1 : 0;
        previous = current;
    }
}

uint32_t TClassProt2Block::CollectReply(uint8_t* buffer, uint32_t count) {
    DrainOutput();
    if (FLineDriven) return CollectByLine(buffer, count);
    uint32_t total = 0;
    int idle = 0;
    while (total < count && idle < cCollectIdleSteps) {
        const uint32_t waiting = FPort.InQueCount();
        if (waiting == 0) {
            DelayMs(cPollMs);
            ++idle;
            continue;
        }
        // A callback run inside Read may have taken the bytes; a read that brings nothing then
        // counts as an idle step, so a port that keeps claiming data cannot hold us forever.
        const uint32_t got = ReadWaiting(buffer + total, std::min(count - total, waiting));
        total += got;
        idle = got > 0 ? 0 : idle + 1;
    }
    return total;
}

uint32_t TClassProt2Block::ReadWaiting(uint8_t* buffer, uint32_t wanted) {
    const int32_t read = FPort.Read(buffer, static_cast<int32_t>(wanted), true);
    return read > 0 ? std::min(static_cast<uint32_t>(read), wanted) : 0;
}

void TClassProt2Block::DelayMs(uint16_t ms) { FPump.ProcessMessagesFor(ms); }

// --- line-driven waits ----------------------------------------------------------------------

uint32_t TClassProt2Block::LineMs(uint32_t bytes) const {
    const uint64_t bits = BaudRateBits(FPort.BaudRate());
    if (bits == 0) return 0;
    return static_cast<uint32_t>((bytes * cBitsPerByte * 1000 + bits - 1) / bits);
}

uint32_t TClassProt2Block::SinceMs(uint32_t tick) { return FPump.TickCount() - tick; }

void TClassProt2Block::AwaitLine(uint32_t limitMs) {
    const auto untilCrossed = static_cast<int32_t>(FRequestCrossedAt - FPump.TickCount());
    if (untilCrossed > 0) {
        FPump.ProcessMessagesFor(std::min(static_cast<uint32_t>(untilCrossed), limitMs));
        return;
    }
    const uint32_t stepMs = std::min<uint32_t>(cPreWaitStepMs, limitMs);
    const uint32_t start = FPump.TickCount();
    FPump.ProcessMessages();
    if (FPump.CheckSynchronize(stepMs)) return;
    // A pump that hands no port events over (virtual time) waits the step out.
    const uint32_t waited = SinceMs(start);
    if (waited < stepMs) FPump.ProcessMessagesFor(stepMs - waited);
}

void TClassProt2Block::PreWaitByLine(uint16_t waitMs) {
    const uint32_t start = FPump.TickCount();
    for (;;) {
        const uint32_t waiting = FPort.InQueCount();
        const uint32_t waited = SinceMs(start);
        if (waiting >= cStatusFrameSize || waited >= waitMs) return;
        AwaitLine(waitMs - waited);
    }
}

// A queue that keeps shrinking may take as long as the frame needs; one that stands still for
// the time of ten classic steps is given up, as there.
void TClassProt2Block::DrainOutputByLine() {
    uint32_t previous = FPort.OutQueCount();
    uint32_t movedAt = FPump.TickCount();
    while (previous != 0 && SinceMs(movedAt) < cDrainStuckMs) {
        AwaitLine(cDrainStuckMs - std::min(SinceMs(movedAt), cDrainStuckMs));
        const uint32_t current = FPort.OutQueCount();
        if (current < previous) movedAt = FPump.TickCount();
        previous = current;
    }
}

uint32_t TClassProt2Block::CollectByLine(uint8_t* buffer, uint32_t count) {
    uint32_t total = 0;
    uint32_t dataAt = FPump.TickCount();
    while (total < count) {
        const uint32_t waiting = FPort.InQueCount();
        const uint32_t wanted = std::min(count - total, waiting);
        const uint32_t got = waiting == 0 ? 0 : ReadWaiting(buffer + total, wanted);
        total += got;
        if (got > 0) {
            dataAt = FPump.TickCount();
            continue;
        }
        const uint32_t silent = SinceMs(dataAt);
        if (silent >= cSilenceMs) break;
        AwaitLine(cSilenceMs - silent);
    }
    return total;
}

}  // namespace kv
