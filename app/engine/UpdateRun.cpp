// The run's spine: the Write command, the commands with their states and time-outs, the
// time-out reaction, the wind-up, Cancel, Exit, the close request, the line-rate timer and
// progress.
#include "app/engine/FamilyRules.h"
#include "app/engine/UpdateEngine.h"
#include "app/engine/UpdateGuards.h"

namespace kv {

namespace {

constexpr uint32_t cTimerTickMs = 200;
constexpr uint8_t cWakeByte = 0x55;
constexpr uint8_t cFinishByte = 0x57;  // end-of-write, sign-off and reset alike
constexpr uint32_t cWakeMs = 2000;
constexpr uint32_t cAnnounceMs = 5000;
constexpr uint32_t cBaudSwitchMs = 100;
constexpr uint32_t cDeviceTypeMs = 3000;
constexpr uint32_t cIdentifyMs = 2000;
constexpr uint32_t cSignOffMs = 1000;

// The view of a front end without widgets: nothing to show, always active, nothing to close.
class TNoView final : public TMainView {
public:
    void ControlsChanged() override {}
    bool IsWindowActive() override { return true; }
    void CloseWindow() override {}
    void TerminateApplication() override {}
};

TMainView& NoView() {
    static TNoView view;  // stateless: shared by every engine on every thread
    return view;
}

}  // namespace

TUpdateEngine::TUpdateEngine(TMessagePump& pump, TSerialPort& port)
    : TUpdateEngine(pump, port, NoView()) {}

TUpdateEngine::TUpdateEngine(TMessagePump& pump, TSerialPort& port, TMainView& view)
    : FPump(pump),
      FPort(port),
      FView(view),
      FTimeOut(pump),
      FTimerForSTM(pump.CreateTimer()),
      FTimerForBaudRate(pump.CreateTimer()) {
    FTimeOut.OnTimer = [this] { TimeOutExpired(); };
    FTimerForSTM->SetInterval(cTimerTickMs);
    FTimerForSTM->OnTimer = [this] { TimerForSTMTimer(); };
    FTimerForBaudRate->SetInterval(cTimerTickMs);
    FTimerForBaudRate->OnTimer = [this] { TimerForBaudRateTimer(); };
    FPort.OnRxD = [this](TSerialPort&, int32_t count) { PortRxChar(count); };
    FPort.OnTxD = [this](TSerialPort&) { PortTxEmpty(); };
    FPort.OnError = [this](TSerialPort&, const TPortError& error) { PortError(error); };
}

TUpdateEngine::~TUpdateEngine() {
    FTimeOut.Stop();
    FTimerForSTM->SetEnabled(false);
    FTimerForBaudRate->SetEnabled(false);
    FPort.OnRxD = nullptr;
    FPort.OnTxD = nullptr;
    FPort.OnError = nullptr;
}

void TUpdateEngine::ControlsChanged() { FView.ControlsChanged(); }

void TUpdateEngine::Shutdown() {
    FTimeOut.Stop();
    FPort.Close();
}

// --- Write command -------------------------------------------------------------------------

void TUpdateEngine::WriteButtonClick() {
    if (FControls.FileNameEdit.empty()) return;
    if (WindUpPending()) {
        // The run before has ended: its wind-up must not close the port under this one.
        if (Waiting()) return;
        WindUp();
    }
    TDepthGuard depth(FHandlerDepth);
    FCloseRequest = false;
    FControls.MainPanel.Enabled = false;
    FControls.WriteButton.Enabled = false;
    ControlsChanged();
    if (FState == usIdentify) StartWriting();
    else StartRun();
}

// Both ways into writing refuse an image without a block: see the header.
bool TUpdateEngine::RefuseEmptyImage() {
    if (FBlockCount > 0) return false;
    Box(brFileRefused, RefusalText(isBadLength));
    return true;
}

void TUpdateEngine::StartWriting() {
    if (RefuseEmptyImage()) {
        FailRun();
        return;
    }
    FControls.MessLabel.Visible = false;
    FControls.ProgressMax = FBlockCount;
    FControls.ProgressPosition = 0;
    FControls.ProgressBar.Visible = true;
    ControlsChanged();
    FWriting = true;
    ReportProgress(0);
    SendNextBlock();
}

void TUpdateEngine::StartRun() {
    BeginRunRecord();
    if (!LoadImageFile() || RefuseEmptyImage()) {
        NoteOutcome(roFileRefused);  // also when the window was not active to show the box
        FinishRun();
        return;
    }
    FPort.SetBaudRate(FamilyRules(FFamily).StartRate);
    AttachHandlers();
    StartWake();
}

void TUpdateEngine::AttachHandlers() {
    switch (FamilyRules(FFamily).Handler) {
        case rhKD: FPort.OnRxD = [this](TSerialPort&, int32_t n) { PortRxCharKD(n); }; break;
        case rhCSM: FPort.OnRxD = [this](TSerialPort&, int32_t n) { PortRxCharCSM(n); }; break;
        case rhCNC: FPort.OnRxD = [this](TSerialPort&, int32_t n) { PortRxCharCNC(n); }; break;
        case rhDefault: FPort.OnRxD = [this](TSerialPort&, int32_t n) { PortRxChar(n); }; break;
    }
    FPort.OnTxD = [this](TSerialPort&) { PortTxEmpty(); };
}

// --- commands ------------------------------------------------------------------------------

void TUpdateEngine::SendCommand(TUpdateState state, uint32_t timeOutMs,
                                std::span<const uint8_t> bytes) {
    SetState(state);
    FTimeOut.Start(timeOutMs);
    if (!bytes.empty()) FPort.Write(bytes.data(), static_cast<int32_t>(bytes.size()), 1);
}

void TUpdateEngine::StartWake() {
    if (!OpenPort()) return;
    if (IsSelfAnnouncingFamily(FFamily)) {
        SendCommand(usWake, cAnnounceMs, {});
        return;
    }
    const uint8_t wake = cWakeByte;
    SendCommand(usWake, cWakeMs, {&wake, 1});
}

void TUpdateEngine::SendBaudCommand() {
    const uint8_t command = BaudCommand(FBaudIndex);
    SendCommand(usBaudSwitch, cBaudSwitchMs, {&command, 1});
}

void TUpdateEngine::SendDeviceTypeCommand() {
    const uint8_t command = DeviceTypeCommand(FFamily);
    SendCommand(usDeviceType, cDeviceTypeMs, {&command, 1});
}

void TUpdateEngine::SendIdentifyCommand() {
    static constexpr uint8_t request[] = {0x88, 0x80};
    SendCommand(usIdentify, cIdentifyMs, request);
}

void TUpdateEngine::SendFinishCommand() {
    const uint8_t command = cFinishByte;
    SendCommand(usFinish, cSignOffMs, {&command, 1});
}

void TUpdateEngine::AbortRun() {
    if (FState == usWriteBlock) {
        // A block may be half on the line: drop it rather than send a command into it.
        FPort.PurgeIn();
        FPort.PurgeOut();
        SetState(usSignOff);
        return;
    }
    SendSignOffCommand();
}

void TUpdateEngine::SendSignOffCommand() {
    const uint8_t command = cFinishByte;
    SendCommand(usSignOff, cSignOffMs, {&command, 1});
}

void TUpdateEngine::SendResetCommand() {
    if (!SpeakAtAcceptedRate()) return;  // the port failed and said so: the run has ended
    const uint8_t command = cFinishByte;
    SendCommand(usReset, cSignOffMs, {&command, 1});
}

// An adapter that has acknowledged a rate listens at it only: a reset before the line-rate
// timer's reopen goes out at that rate too.
bool TUpdateEngine::SpeakAtAcceptedRate() {
    if (!FRateAccepted || FPort.BaudRate() == FBaudIndex) return true;
    FTimerForBaudRate->SetEnabled(false);
    FPort.Close();
    FPort.SetBaudRate(FBaudIndex);
    return OpenPort();
}

// The sign-off of Cancel and of a refused close request.
void TUpdateEngine::SignOffOrReset() {
    if (FFramedWriting) {
        // A framed block waits for its status frame, which the reset state would take: the
        // block ends under its protocol, then the framed write signs off.
        FFramedStop = true;
    } else if (!FReplySettled || (FState == usBaudSwitch && FTimeOut.Enabled())) {
        // The reply awaited tells what the device listens for, and at which rate the adapter
        // does: see StopWithReplyInHand.
        FStopDeferred = true;
    } else if (FState == usWriteBlock) {
        FTimeOut.Stop();
        AbortRun();
    } else {
        SendResetCommand();
    }
}

void TUpdateEngine::FinishRun() {
    FTimeOut.Stop();
    FTimerForSTM->SetEnabled(true);
}

// The end of a failed run: the adapter conversation signs off; the directly attached families
// know no sign-off and end like their block errors.
void TUpdateEngine::FailRun() {
    if (IsSelfAnnouncingFamily(FFamily)) {
        FinishRun();
        FCloseRequest = true;
    } else {
        AbortRun();
    }
}

// --- time-out and timers -------------------------------------------------------------------

void TUpdateEngine::TimeOutExpired() {
    TDepthGuard depth(FHandlerDepth);
    FTimeOut.Stop();
    if (FStopDeferred) {
        StopWithReplyInHand();
        return;
    }
    if (IsFixedRateFamily(FFamily)) {
        Box(brDeviceSilent);
        FinishRun();
        FCloseRequest = true;
        return;
    }
    switch (FState) {
        case usWake:
            if (FPort.BaudRate() != FBaudIndex) {
                FPort.Close();
                FPort.SetBaudRate(FBaudIndex);
                StartWake();
            } else {
                Box(brNoAdapter);
                FinishRun();
            }
            break;
        case usDeviceType:
            Box(brAdapterSilent);
            AbortRun();
            break;
        case usIdentify:
        case usWriteBlock:
            Box(brDeviceSilent);
            AbortRun();
            break;
        case usFinish:
        case usSignOff:
        case usReset:
            FinishRun();
            break;
        default:
            Box(brUnknownError);
            AbortRun();
            break;
    }
}

void TUpdateEngine::TimerForSTMTimer() {
    if (Waiting()) return;
    WindUp();
    if (FCloseRequest) FView.CloseWindow();
}

void TUpdateEngine::WindUp() {
    FTimerForSTM->SetEnabled(false);
    // A command sent after FinishRun (inside a handler's wait) leaves nothing running behind
    // the wind-up: no late time-out box, no line-rate reopen in an idle window.
    FTimeOut.Stop();
    FTimerForBaudRate->SetEnabled(false);
    FPort.Close();
    SetState(usIdle);
    FStopDeferred = false;
    FRateAccepted = false;
    FBlockCount = 0;
    FBlockNo = 0;
    FControls.ProgressBar.Visible = false;
    FPort.SetBaudRate(cbr2400);
    FControls.MainPanel.Enabled = true;
    FControls.MessLabel.Visible = false;
    FControls.WriteButton.Enabled = true;
    FControls.CancelButton.Visible = false;
    FControls.ORPUVerLabel = "0.00";
    FControls.WriteButton.Caption = "Записать";
    ControlsChanged();
    EndRunRecord();
}

void TUpdateEngine::TimerForBaudRateTimer() {
    if (Waiting()) return;
    TDepthGuard depth(FHandlerDepth);
    FTimerForBaudRate->SetEnabled(false);
    // Only a run still waiting for its rate switch goes on; Cancel or a close may have moved it.
    if (FState != usWake && FState != usBaudSwitch) return;
    FPort.Close();
    FPort.SetBaudRate(FBaudIndex);
    if (OpenPort()) SendDeviceTypeCommand();
}

void TUpdateEngine::PortTxEmpty() {
    if (FState != usWriteBlock) return;
    if (FControls.ProgressPosition < FControls.ProgressMax) ++FControls.ProgressPosition;
    ControlsChanged();
}

// --- Cancel, close, Exit -------------------------------------------------------------------

// Signing off under a time-out already, or the wind-up scheduled: nothing left to stop.
bool TUpdateEngine::SigningOff() const {
    if (FTimerForSTM->Enabled() || FFramedStop || FStopDeferred) return true;
    return (FState == usSignOff || FState == usReset) && FTimeOut.Enabled();
}

void TUpdateEngine::Stop() {
    if (!FRunActive || FState == usIdle || SigningOff()) return;
    CancelButtonClick();
}

void TUpdateEngine::CancelButtonClick() {
    TDepthGuard depth(FHandlerDepth);
    NoteOperatorEnd();
    if (IsFixedRateFamily(FFamily)) {
        FTimeOut.Stop();
        FinishRun();
        FCloseRequest = true;
        return;
    }
    SignOffOrReset();
}

bool TUpdateEngine::KRFormCloseQuery() {
    const bool mayClose = IsFixedRateFamily(FFamily) || FCloseRequest;
    if (FState != usIdle) NoteOperatorEnd();
    if (mayClose && !IsFixedRateFamily(FFamily) && WaitsWithoutTimeOut()) {
        // Asked again while the run waits for the device's next byte: the reset goes out, as a
        // further Cancel sends it, and the window closes at its wind-up.
        TDepthGuard depth(FHandlerDepth);
        SignOffOrReset();
        return false;
    }
    if (mayClose && FHandlerDepth > 0) {
        // Closing now would destroy the engine under its own wait: let the wind-up close.
        FCloseRequest = true;
        FinishRun();
        return false;
    }
    if (mayClose) {
        EndRunRecord();  // the window closes now: no wind-up will report the run
        return true;
    }
    FCloseRequest = true;
    TDepthGuard depth(FHandlerDepth);
    SignOffOrReset();
    return false;
}

void TUpdateEngine::ExitButtonClick() {
    FView.TerminateApplication();
    FCloseRequest = true;
    FView.CloseWindow();
}

void TUpdateEngine::LMDLabel4Click() { FinishRun(); }

}  // namespace kv
