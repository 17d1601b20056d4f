// TSBCOMPort: Write, Read and the dispatcher of comm events.
#include "link/SBCOMport.h"
#include "link/SBCOMportTexts.h"
#include "link/SBCOMportThread.h"

#include <algorithm>

namespace kv {

namespace {

constexpr uint32_t WriteWaitMs = 2000;

}  // namespace

// All or nothing for the caller: if the driver takes 60 of 100 bytes in time, the result is 0
// although those 60 still go out. Stopping the reply timer first lets the EnableTimer(true) at the
// end start a fresh interval.
int32_t TSBCOMPort::Write(const void* buffer, int32_t count, uint8_t rxThreshold) {
    EnableTimer(false);
    int32_t written = 0;
    if (Usable() && buffer && count > 0) {
        const size_t sent = Send(static_cast<const uint8_t*>(buffer), static_cast<size_t>(count));
        if (sent == static_cast<size_t>(count)) written = count;
    }
    // Set before the pump runs, so a handler called from there is already measured against the new
    // threshold.
    FRxThreshold = rxThreshold;
    FPump.ProcessMessages();
    EnableTimer(true);
    return written;
}

// Hands the bytes to the driver, waiting for room at most WriteWaitMs in all. What is not
// taken by then is dropped: the write counts as failed.
size_t TSBCOMPort::Send(const uint8_t* data, size_t count) {
    const uint32_t start = FPump.TickCount();
    size_t sent = 0;
    for (;;) {
        const TIoResult r = FDevice.Write(data + sent, count - sent);
        sent += r.Count;
        if (r.Gone || sent == count) break;
        const uint32_t elapsed = FPump.TickCount() - start;
        if (elapsed >= WriteWaitMs) break;
        if (FDevice.WaitWritable(static_cast<int>(WriteWaitMs - elapsed)) == wrGone) break;
    }
    // Bytes of a failed write count too: the driver has them, and emTxEmpty must wait until they
    // have left.
    if (sent > 0 && FThread) FThread->NotifyWrite(static_cast<uint32_t>(sent));
    return sent;
}

int32_t TSBCOMPort::Read(void* buffer, int32_t count, bool processMessages) {
    if (processMessages) FPump.ProcessMessages();
    int32_t got = 0;
    if (Usable() && buffer && count > 0)
        got = static_cast<int32_t>(Receive(static_cast<uint8_t*>(buffer), static_cast<size_t>(count)));
    // A threshold given to Write lasts until the next Read, even one that gets nothing.
    FRxThreshold = 1;
    return got;
}

// Reads as the time-outs in force say (see TReadPlan); blocks the UI thread like a read of the
// driver would, in poll(), never spinning.
size_t TSBCOMPort::Receive(uint8_t* data, size_t count) {
    const TReadPlan plan = MakeReadPlan(Timeouts(), static_cast<int32_t>(count));
    const uint32_t start = FPump.TickCount();
    size_t got = 0;
    for (;;) {
        const TIoResult r = FDevice.Read(data + got, count - got);
        got += r.Count;
        if (r.Gone || got == count || (plan.FirstByteOnly && got > 0)) break;
        const uint32_t elapsed = FPump.TickCount() - start;
        if (elapsed >= plan.TotalMs) break;
        uint32_t wait = plan.TotalMs - elapsed;
        // With TotalMs 500 and IntervalMs 20, the first byte may take 500 ms, then 20 ms of
        // silence ends the read. At 490 ms the 10 left are shorter than the interval, so a
        // time-out goes round for one last read.
        const bool byInterval = got > 0 && plan.IntervalMs > 0 && plan.IntervalMs < wait;
        if (byInterval) wait = plan.IntervalMs;
        const TWaitResult w = FDevice.WaitReadable(static_cast<int>(wait));
        if (w == wrGone || (w == wrTimeout && byInterval)) break;
    }
    FConsumed += got;
    return got;
}

// Runs while the event thread waits in HandOver. The depth tells StopThread that a handler is
// closing the port, so it retires the thread instead of waiting for it, which would deadlock. A
// handler may also reopen the port, hence Current(sender) before the next one.
void TSBCOMPort::HandleCommEvent(TCommEventThread& sender, uint32_t mask) {
    ++FDispatchDepth;
    // Read before any handler runs: InQueCount and OutQueCount also move the error base, so a
    // handler calling them would otherwise swallow the errors.
    FErrors = ClearCommError(FComStat);
    if ((mask & emRxChar) && Current(sender)) {
        if (auto handler = OnRxD; handler && FComStat.cbInQue >= FRxThreshold) {
            EnableTimer(false);
            handler(*this, static_cast<int32_t>(std::min<uint32_t>(FComStat.cbInQue, INT32_MAX)));
        }
    }
    const std::pair<uint32_t, const TNotifyEvent*> before[] = {{emCts, &OnSignalCTS},
                                                              {emTxEmpty, &OnTxD}};
    for (auto [bit, event] : before)
        if ((mask & bit) && Current(sender)) Fire(*event);
    if ((mask & emErr) && Current(sender))
        if (const char* text = CommErrorText(FErrors)) ReportError(deLine, text);
    const std::pair<uint32_t, const TNotifyEvent*> after[] = {
        {emRlsd, &OnSignalDCD}, {emDsr, &OnSignalDSR}, {emBreak, &OnSignalBreak},
        {emRxFlag, &OnSignalRxD}, {emRing, &OnSignalRing}};
    for (auto [bit, event] : after)
        if ((mask & bit) && Current(sender)) Fire(*event);
    if ((mask & emVanished) && Current(sender)) ReportError(deGone, port_texts::Vanished);
    --FDispatchDepth;
}

}  // namespace kv
