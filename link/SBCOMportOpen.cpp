// TSBCOMPort: opening and closing, the event thread's life, the reply timer.
#include "link/SBCOMport.h"
#include "link/SBCOMportTexts.h"
#include "link/SBCOMportThread.h"

#include <algorithm>
#include <utility>

namespace kv {

namespace {

constexpr uint32_t JoinSliceMs = 2;

}  // namespace

TSBCOMPort::TSBCOMPort(TMessagePump& pump) : TCustomComm(pump) {}

TSBCOMPort::~TSBCOMPort() {
    FDestroying = true;
    Close();
    ReapRetired(true);
}

void TSBCOMPort::SetMonitorEvents(TCommEventType events) {
    if (IsOpen()) ReportError(deWhileOpen, port_texts::EventsWhileOpen);
    FMonitorEvents = events;
}

void TSBCOMPort::Open() {
    if (FClosing) {
        // From a callback that runs inside Close's wait for the event thread: that thread waits
        // for the callback to return, so the open follows once Close is done.
        FReopen = !FDestroying;
        return;
    }
    Close();
    if (IsOpen()) return;  // a callback of that Close has opened it already
    ReapRetired(false);
    if (DeviceNumber() == 0 || !OpenDevice()) return;
    if (!MakeLineRaw() || !StartThread()) {
        Close();
        ReportError(deConfig, port_texts::SetupFailed);
        return;
    }
    if (!FReplyTimer) FReplyTimer = FPump.CreateTimer();
    FReplyTimer->SetEnabled(false);
    FReplyTimer->SetInterval(FTimerInterval);
    FReplyTimer->OnTimer = [this] { TimerTick(); };
    FTimerExists = true;
    FTimerCount = 0;
    ApplyCommState();
    ApplyTimeouts();
    Fire(OnOpen);
}

void TSBCOMPort::Close() {
    if (!IsOpen() || FClosing) return;
    FClosing = true;
    if (DTRState()) SetDTR(0);
    if (RTSState()) SetRTS(0);
    if (BreakState()) SetBreak(0);
    if (FlowControl() == fcSoft) SetXonXoff(0);
    ClearLineStates();
    if (FTimerExists) {
        EnableTimer(false);
        FTimerExists = false;
    }
    StopThread();
    if (Usable()) PurgeInput();
    CloseDevice();
    FClosing = false;
    Fire(OnClose);
    if (std::exchange(FReopen, false)) Open();
}

bool TSBCOMPort::StartThread() {
    FThread = std::make_unique<TCommEventThread>(*this, FMonitorEvents, FPump);
    FThread->OnEvent = [this](TCommEventThread& sender, uint32_t mask) {
        HandleCommEvent(sender, mask);
    };
    if (FThread->Start()) return true;
    FThread.reset();
    return false;
}

void TSBCOMPort::StopThread() {
    if (!FThread) return;
    FThread->StopThread();
    if (FDispatchDepth > 0) {
        // Called from inside a hand-over: that thread is waiting for us to return.
        FRetired.push_back(std::move(FThread));
        return;
    }
    WaitForThread(*FThread);
    FThread.reset();
}

void TSBCOMPort::WaitForThread(TCommEventThread& thread) {
    while (!thread.Finished()) FPump.CheckSynchronize(JoinSliceMs);
    thread.Join();
}

void TSBCOMPort::ReapRetired(bool wait) {
    for (auto& thread : FRetired)
        if (wait) WaitForThread(*thread);
    std::erase_if(FRetired, [](const auto& thread) { return thread->Finished(); });
}

bool TSBCOMPort::Current(const TCommEventThread& sender) const {
    return &sender == FThread.get() && IsOpen();
}

void TSBCOMPort::EnableTimer(bool on) {
    if (!FTimerExists) return;
    if (FTimerInterval == 0) on = false;
    if (on == FReplyTimer->Enabled()) return;
    if (on) {
        if (FTimerLimit == 0) FTimerLimit = MaxDword;
        FTimerCount = 0;
        FReplyTimer->SetInterval(FTimerInterval);
        FReplyTimer->SetEnabled(true);
    } else {
        FReplyTimer->SetEnabled(false);
        FTimerCount = 0;
    }
}

void TSBCOMPort::TimerTick() {
    Fire(OnTimer);
    if (!FTimerExists || !FReplyTimer->Enabled()) return;  // OnTimer closed or wrote
    if (FTimerCount < FTimerLimit) {
        ++FTimerCount;
        return;
    }
    FTimerCount = 0;
    FReplyTimer->SetEnabled(false);
    Fire(OnTimerOut);
}

}  // namespace kv
