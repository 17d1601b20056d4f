/*
 * Moves bytes between host and model in virtual time. Write queues in FTx, RunLineUntil hands
 * finished writes to the model, and Deliver spreads its answers over FRx byte by byte until they
 * are due in FInput. Times are kept in nanoseconds while the pump counts milliseconds, so
 * ScheduleAt posts a wake-up at the next full millisecond. RunLineUntil just sets pending flags;
 * RunLine raises the callbacks for them through RaiseEvents.
 */
#include "tools/devsim/sim/SimPort.h"

#include "link/SBCOMportTexts.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kv {

namespace {

constexpr uint64_t cNsPerMs = 1000000;
constexpr uint64_t cReadTimeOutMs = 1500;
constexpr uint64_t cNever = std::numeric_limits<uint64_t>::max();
const char* const cOpenFailed =
    "Порт не открыт !\r\nнедопустимое значение\r\nдескриптора устройства";
const char* const cNumberWhileOpen = "Изменение номера\r\nдля открытого порта\r\nневозможно!";

// Rounds up, because a wake-up before the exact time would find nothing due: a byte due at 4583333
// ns is handled at 5 ms.
uint64_t CeilMs(uint64_t ns) { return (ns + cNsPerMs - 1) / cNsPerMs; }

}  // namespace

uint64_t TSimPort::ByteTimeNs(TBaudRate rate) {
    const uint64_t bits = BaudRateBits(rate);
    return bits == 0 ? 0 : 11 * 1000000000ull / bits;
}

TSimPort::TSimPort(TVirtualPump& pump, TDeviceModel* model, bool deviceMissing)
    : FPump(pump), FModel(model), FDeviceMissing(deviceMissing) {}

TSimPort::~TSimPort() {
    // The posted events capture this, so none may outlive the port.
    for (const auto& posted : FPosted) FPump.Cancel(posted.second);
    if (FVanishPost) FPump.Cancel(*FVanishPost);
}

uint64_t TSimPort::NowNs() const { return FPump.Now() * cNsPerMs; }

void TSimPort::ScheduleAt(uint64_t atNs) {
    const uint64_t ms = CeilMs(atNs);
    // One event per millisecond is enough, as RunLine moves everything due. At 38400 baud a byte
    // takes 286458 ns, so the first three of a reply share one.
    if (FPosted.count(ms)) return;
    const uint64_t delay = ms > FPump.Now() ? ms - FPump.Now() : 0;
    FPosted[ms] = FPump.Post(
        [this, ms] {
            FPosted.erase(ms);
            RunLine();
        },
        delay);
}

void TSimPort::RunLine() {
    RunLineUntil(NowNs());
    RaiseEvents();
}

uint64_t TSimPort::NextLineEventNs() const {
    uint64_t next = cNever;
    if (!FTx.empty()) next = FTx.front().EndNs;
    if (!FRx.empty()) next = std::min(next, FRx.begin()->first);
    return next;
}

// Moves everything due by nowNs along the line, in time order: writes reach the model (which
// may answer), reply bytes reach the input queue. Raises no callback.
void TSimPort::RunLineUntil(uint64_t nowNs) {
    // The next event is looked up anew each round, because a write handed to the model can add
    // reply bytes that are already due. An empty line yields cNever and ends the loop.
    for (uint64_t next = NextLineEventNs(); next <= nowNs; next = NextLineEventNs()) {
        if (!FTx.empty() && FTx.front().EndNs == next) {
            TTxWrite write = std::move(FTx.front());
            FTx.pop_front();
            if (FTx.empty()) FTxPending = FOpen;
            if (FModel)
                Deliver(FModel->Receive(next / cNsPerMs, write.Bytes.data(), write.Bytes.size(),
                                        write.Rate),
                        next);
            NoteVanish();
            continue;
        }
        const TRxByte byte = FRx.begin()->second;
        FRx.erase(FRx.begin());
        // Rate and open state are judged when the byte arrives, not when the reply was made.
        if (FOpen && byte.Rate == FRate) {
            FInput.push_back(byte.Byte);
            FRxPending = true;
        }
    }
}

void TSimPort::NoteVanish() {
    if (!FOpen || FVanishReported || !FModel || !FModel->Vanished()) return;
    FVanishReported = true;
    // Posted instead of called, since RunLineUntil also runs inside Write, Read and Close, where
    // no callback may be raised.
    FVanishPost = FPump.Post([this] {
        FVanishPost.reset();
        if (auto handler = OnError) handler(*this, TPortError{deGone, 0, port_texts::Vanished});
    });
}

void TSimPort::Deliver(std::vector<TSimChunk> chunks, uint64_t fromNs) {
    for (const TSimChunk& chunk : chunks) {
        const uint64_t byteNs = ByteTimeNs(chunk.Rate);
        // The delay and the busy line run side by side, and the later end counts. One byte at 2400
        // baud with a 10 ms delay on a free line arrives at 14.58 ms.
        uint64_t at = std::max(fromNs + chunk.DelayMs * cNsPerMs, FRxLineFreeNs);
        for (uint8_t byte : chunk.Bytes) {
            at += byteNs;
            FRx.emplace(at, TRxByte{byte, chunk.Rate});
            ScheduleAt(at);
        }
        FRxLineFreeNs = at;
        fromNs = at;
    }
}

void TSimPort::RaiseEvents() {
    // A nested call leaves the flags set for the outer loop, which raises them once the running
    // handler has returned.
    if (FInCallback) return;
    while (FOpen && (FTxPending || FRxPending)) {
        FInCallback = true;
        if (FTxPending) {
            FTxPending = false;
            if (auto handler = OnTxD) handler(*this);
        } else {
            // Cleared before the handler runs, so that bytes arriving meanwhile set it again.
            // Below the threshold nothing is raised until another byte arrives.
            FRxPending = false;
            const auto waiting = static_cast<int32_t>(FInput.size());
            if (waiting >= std::max<int32_t>(1, FRxThreshold))
                if (auto handler = OnRxD) handler(*this, waiting);
        }
        FInCallback = false;
    }
    FTxPending = FRxPending = false;
}

void TSimPort::Open() {
    Close();
    if (FDeviceNumber == 0) return;
    if (FDeviceMissing || (FModel && FModel->Vanished())) {
        if (auto handler = OnError) handler(*this, TPortError{deNoDevice, 0, cOpenFailed});
        return;
    }
    FOpen = true;
    FRxThreshold = 1;
    ++FOpenCount;
    FInput.clear();
    if (FModel) Deliver(FModel->HostOpened(FPump.Now()), NowNs());
    if (auto handler = OnOpen) handler(*this);
}

void TSimPort::Close() {
    if (!FOpen) return;
    // Writes that are complete by now must reach the model before HostClosed, which judges the
    // session by them. Reply bytes in FRx stay on the line and are lost if they arrive while the
    // port is closed.
    RunLineUntil(NowNs());
    FOpen = false;
    FTx.clear();
    FInput.clear();
    FTxPending = FRxPending = false;
    if (FModel) FModel->HostClosed(FPump.Now());
    if (auto handler = OnClose) handler(*this);
}

int32_t TSimPort::Write(const void* buffer, int32_t count, uint8_t rxThreshold) {
    FRxThreshold = rxThreshold;
    if (!FOpen || !buffer || count <= 0) {
        FPump.ProcessMessages();
        return 0;
    }
    const uint64_t now = NowNs();
    RunLineUntil(now);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    TTxWrite write;
    write.ByteNs = ByteTimeNs(FRate);
    write.StartNs = FTx.empty() ? now : std::max(now, FTx.back().EndNs);
    write.EndNs = write.StartNs + write.ByteNs * static_cast<uint64_t>(count);
    write.Count = static_cast<uint32_t>(count);
    write.Bytes.assign(bytes, bytes + count);
    write.Rate = FRate;
    ScheduleAt(write.EndNs);
    FTx.push_back(std::move(write));
    FPump.ProcessMessages();
    return count;
}

// A blocking read: virtual time moves to each line event in turn, nothing else is dispatched.
int32_t TSimPort::Read(void* buffer, int32_t count, bool processMessages) {
    if (processMessages) FPump.ProcessMessages();
    FRxThreshold = 1;
    if (!FOpen || !buffer || count <= 0) return 0;
    RunLineUntil(NowNs());
    const uint64_t deadline = NowNs() + cReadTimeOutMs * cNsPerMs;
    while (FInput.empty() && FOpen) {
        const uint64_t next = NextLineEventNs();
        // An empty line gives cNever, which the deadline caps. The deadline is fixed before the
        // loop, so a write finishing meanwhile does not extend the wait.
        const uint64_t until = std::min(next, deadline);
        FPump.Sleep(static_cast<uint32_t>(CeilMs(until) - FPump.Now()));
        RunLineUntil(NowNs());
        if (next > deadline) break;
    }
    const size_t taken = std::min(FInput.size(), static_cast<size_t>(count));
    std::copy_n(FInput.begin(), taken, static_cast<uint8_t*>(buffer));
    FInput.erase(FInput.begin(), FInput.begin() + static_cast<std::ptrdiff_t>(taken));
    return static_cast<int32_t>(taken);
}

uint32_t TSimPort::InQueCount() {
    if (!FOpen) return 0;
    RunLineUntil(NowNs());
    return static_cast<uint32_t>(FInput.size());
}

uint32_t TSimPort::OutQueCount() {
    if (!FOpen) return 0;
    const uint64_t now = NowNs();
    RunLineUntil(now);
    uint64_t waiting = 0;
    for (const TTxWrite& write : FTx) {
        // A byte partly sent still counts as waiting: 10 bytes at 2400 baud leave 9 after 6 ms.
        // ByteNs cannot be 0 in the division, as such a write has equal start and end, and one
        // still queued ends after now.
        if (now <= write.StartNs) waiting += write.Count;
        else waiting += (write.EndNs - now + write.ByteNs - 1) / write.ByteNs;
    }
    return static_cast<uint32_t>(waiting);
}

void TSimPort::PurgeIn() {
    if (!FOpen) return;
    // Brings in what is due first, so it is cleared too. Bytes still in FRx arrive later as usual.
    RunLineUntil(NowNs());
    FInput.clear();
}

void TSimPort::PurgeOut() {
    if (!FOpen) return;
    // A write that is only partly out is dropped whole; the model sees none of it.
    RunLineUntil(NowNs());
    FTx.clear();
}

void TSimPort::SetDeviceNumber(uint8_t number) {
    if (number == FDeviceNumber) return;
    if (FOpen) {
        if (auto handler = OnError) handler(*this, TPortError{deWhileOpen, 0, cNumberWhileOpen});
        return;
    }
    FDeviceNumber = number;
}

void TSimPort::SetModel(TDeviceModel* model) {
    // Wake-ups already posted stay and find nothing to move. The port does not own the model, so
    // the caller must keep it alive while it is set.
    FTx.clear();
    FRx.clear();
    FModel = model;
}

}  // namespace kv
