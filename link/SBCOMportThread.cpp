/*
 * Waits on the device in a background thread and turns what changed into an event mask for the UI
 * thread. Each round of Execute waits, compares the device with what was last seen, and hands the
 * mask over through the pump's Synchronize. FLock must not be held during that hand-over, since
 * the handlers take it on the UI thread. To end the thread, call StopThread, keep the pump
 * synchronising until Finished, then Join.
 */
#include "link/SBCOMportThread.h"

#include "link/SBCOMport.h"

#include <algorithm>
#include <system_error>

namespace kv {

namespace {

constexpr uint32_t ModemEvents = emCts | emDsr | emRlsd | emRing;
constexpr uint32_t LineErrors = ceRxOver | ceOverrun | ceRxParity | ceFrame;
constexpr int MaxDrainWaitMs = 100;

uint32_t ModemChanges(const TModemLines& before, const TModemLines& now) {
    uint32_t mask = 0;
    if (before.Cts != now.Cts) mask |= emCts;
    if (before.Dsr != now.Dsr) mask |= emDsr;
    if (before.Dcd != now.Dcd) mask |= emRlsd;
    // Ring counts only when it starts; the other lines report both edges.
    if (!before.Ring && now.Ring) mask |= emRing;
    return mask;
}

}  // namespace

// Bytes read since the last look are added back: with 10 seen, 6 consumed and 7 now queued, 7 + 6
// > 10 shows that 3 arrived although the queue shrank.
bool TRxWatch::Update(uint32_t inQue, uint64_t consumed) {
    const uint64_t taken = consumed - FConsumedMark;
    const bool arrived = inQue + taken > FSeen;
    FSeen = inQue;
    FConsumedMark = consumed;
    return arrived;
}

TCommEventThread::TCommEventThread(TCustomComm& port, TCommEventType events, TMessagePump& pump)
    : FPort(port), FPump(pump), FWatched(CommEventMask(events)) {}

TCommEventThread::~TCommEventThread() {
    StopThread();
    Join();
}

bool TCommEventThread::Start() {
    if (!FPort.FWake.Valid() || !FPoll.Watch(FPort.FDevice, FPort.FWake)) return false;
    {
        std::lock_guard<std::recursive_mutex> lock(FPort.FLock);
        // The baselines are taken before the thread runs, so only later changes are reported.
        // Counters or lines that cannot be read here stay unwatched.
        FSeenErrors = FPort.FDevice.Counters();
        if (FWatched & ModemEvents) FLines = FPort.FDevice.ModemLines();
        FWatchModem = FLines.has_value();
    }
    try {
        FThread = std::thread(&TCommEventThread::Execute, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void TCommEventThread::StopThread() {
    // The flag goes first: a thread woken before it was set would go back to waiting.
    FStop = true;
    FPort.WakeEventThread();
}

void TCommEventThread::NotifyWrite(uint32_t count) {
    if (!(FWatched & emTxEmpty)) return;
    FTxQueued += count;
    FTxPending = true;
    FPort.WakeEventThread();
}

void TCommEventThread::Join() {
    if (FThread.joinable()) FThread.join();
}

void TCommEventThread::Execute() {
    FPort.RefreshLineStates();
    while (!FStop) {
        const auto wait = FPoll.Wait(NextTimeout());
        // Cleared before FStop is tested, so a stop arriving after the clear leaves the event set
        // for the next wait.
        if (wait.Woken) FPort.FWake.Clear();
        if (FStop) break;
        uint32_t mask = wait.Gone ? uint32_t{emVanished} : Detect(wait.Input);
        if (mask & emVanished) {
            // Set before the hand-over, so a handler that closes the port makes CloseDevice skip
            // draining and restoring.
            FPort.FVanished = true;
            HandOver(emVanished);
            break;
        }
        if (mask == 0) continue;
        AddWaitingInput(mask);
        HandOver(mask);
    }
    FFinished = true;
}

uint32_t TCommEventThread::Detect(bool input) {
    uint32_t mask = 0;
    if (input) {
        // Taken before the queue is measured: bytes read in between count at the next update,
        // whereas the reverse order would count them twice.
        const uint64_t consumed = FPort.FConsumed;
        const auto inQue = FPort.FDevice.InQue();
        if (!inQue) return emVanished;
        if (FRx.Update(*inQue, consumed)) mask |= emRxChar;
    }
    if (FTxPending) {
        FTxQueued = FPort.FDevice.OutQue().value_or(0);
        // An empty queue is not enough, as the last byte may still be shifting out.
        if (FTxQueued == 0 && FPort.FDevice.TransmitterEmpty()) {
            FTxPending = false;
            mask |= emTxEmpty;
        }
    }
    mask |= LineEvents();
    return mask & FWatched;
}

uint32_t TCommEventThread::LineEvents() {
    std::lock_guard<std::recursive_mutex> lock(FPort.FLock);
    uint32_t mask = 0;
    if (FSeenErrors) {
        if (auto counters = FPort.FDevice.Counters()) {
            // Compared with the thread's own baseline, leaving FErrorBase for ClearCommError.
            const uint32_t errors = CommErrorWord(*FSeenErrors, *counters);
            FSeenErrors = counters;
            if (errors & LineErrors) mask |= emErr;
            if (errors & ceBreak) mask |= emBreak;
        }
    }
    if (FWatchModem) {
        if (auto lines = FPort.FDevice.ModemLines()) {
            mask |= ModemChanges(*FLines, *lines);
            FLines = lines;
        }
    }
    return mask;
}

// Received data that came with another event is still reported as received data. The line
// errors are left for the dispatcher's own reading.
void TCommEventThread::AddWaitingInput(uint32_t& mask) {
    FPort.RefreshLineStates();
    if (mask & emRxChar) return;
    std::lock_guard<std::recursive_mutex> lock(FPort.FLock);
    // Unread bytes do not wake the wait again, so another event is the chance to report them.
    if (FPort.FDevice.InQue().value_or(0) >= FPort.FRxThreshold) mask |= emRxChar;
}

void TCommEventThread::HandOver(uint32_t mask) {
    if (FStop) return;
    FEventMask = mask;
    FPump.Synchronize([this] {
        if (auto handler = OnEvent) handler(*this, FEventMask);
    });
}

int TCommEventThread::NextTimeout() const {
    int timeout = -1;
    auto take = [&](int ms) { timeout = timeout < 0 ? ms : std::min(timeout, ms); };
    if (FWatchModem) take(ModemPollMs);
    if (FTxPending) {
        // Wake about when the queued bytes should have left the line (10 bits a byte).
        const uint64_t bits = FPort.FLineBits ? FPort.FLineBits.load() : 9600;
        const uint64_t queued = FTxQueued;
        // 48 bytes at 9600 give 51 ms; 960 would give 1001 and are capped at 100. The added 1
        // keeps an empty queue with a busy transmitter from polling without pause.
        take(static_cast<int>(std::min<uint64_t>(queued * 10 * 1000 / bits + 1, MaxDrainWaitMs)));
    }
    return timeout;
}

}  // namespace kv
