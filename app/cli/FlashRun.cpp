// One port's update in the flasher: the engine driven by options, on a pump of its own.
#include "app/cli/FlashRun.h"

#include "app/engine/EngineTrace.h"
#include "app/engine/UpdateEngine.h"
#include "link/PortSetup.h"
#include "link/SBCOMport.h"
#include "platform/SystemPump.h"

#include <chrono>
#include <memory>

namespace kv {

namespace {

using TClock = std::chrono::steady_clock;

constexpr uint32_t cStallCheckMs = 250;
constexpr uint32_t cStallMs = 1000;

double SecondsSince(TClock::time_point start) {
    return std::chrono::duration<double>(TClock::now() - start).count();
}

// Port texts break lines with CR LF; the operator's line keeps them apart with a space.
std::string Flat(const std::string& text) {
    std::string flat;
    for (char c : text) {
        if (c == '\r') continue;
        flat += c == '\n' ? ' ' : c;
    }
    return flat;
}

// The port cannot be opened or has gone; line errors on received bytes, a modem line or a
// setting refused while open leave the run to the protocol's own checks.
bool EndsTheRun(TDeviceError code) {
    return code != deLine && code != deControl && code != deWhileOpen;
}

}  // namespace

std::string BoxLine(const TMessageBoxRequest& box) {
    return (box.Kind == mbkSuccess ? "ok: " : "error: ") + box.Text;
}

class TFlashRun : public TMainView, public TEngineEvents {
public:
    TFlashRun(const TFlashJob& job, size_t port, TFlashListener& listener, TRunControl& control);
    ~TFlashRun() override;

    TFlashResult Execute();
    void PostInterrupt() { FPump.Post([this] { Interrupt(); }); }
    void PostAnswer(bool write) { FPump.Post([this, write] { Answered(write); }); }

    // the window's part
    void ControlsChanged() override {}
    bool IsWindowActive() override { return true; }
    void CloseWindow() override {}
    void TerminateApplication() override {}

    // the engine's events
    void StateChanged(TUpdateState, TUpdateState to) override { FListener.RunState(FIndex, to); }
    void Identified(const TUpdateDecision& decision) override;
    void Progress(const TRunProgress& progress) override;
    void MessageBox(const TMessageBoxRequest& box) override;
    void Finished(const TRunResult& result) override;

private:
    bool OpenTrace();
    void PortFailed(const std::string& text);
    void Interrupt();
    void Decide(const TUpdateDecision& decision);
    void Answered(bool write);
    void Tell(const char* action, bool asking);
    void Act(const char* action, bool write);
    int ExitCode(const TRunResult& result) const;
    bool Idle() const { return FEngine->State() == usIdle && !FEngine->WindUpPending(); }
    bool Stalled() const;
    void WatchStall();

    const TFlashJob& FJob;
    size_t FIndex;
    TFlashListener& FListener;
    TRunControl& FControl;
    TSystemPump FPump;
    TSBCOMPort FPortCOM;
    std::unique_ptr<TProtocolTrace> FTrace;
    std::unique_ptr<TUpdateEngine> FEngine;
    TEngineSubscription FSubscription;
    std::unique_ptr<TPumpTimer> FStallTimer;
    int FStalledTicks = 0;

    TFlashResult FResult;
    TClock::time_point FStart = TClock::now();
    std::optional<TClock::time_point> FWriteStart;
    bool FFinished = false;
    bool FInterrupted = false;
    bool FPortFailed = false;
};

TFlashRun::TFlashRun(const TFlashJob& job, size_t port, TFlashListener& listener,
                     TRunControl& control)
    : FJob(job), FIndex(port), FListener(listener), FControl(control), FPortCOM(FPump) {
    FResult.Job = job;
    std::lock_guard<std::mutex> lock(FControl.FMutex);
    FControl.FRun = this;
    FInterrupted = FControl.FInterrupted;
}

TFlashRun::~TFlashRun() {
    std::lock_guard<std::mutex> lock(FControl.FMutex);
    FControl.FRun = nullptr;
}

bool TFlashRun::OpenTrace() {
    if (FJob.TracePath.empty()) return true;
    const std::string path = FJob.Port.Path;
    FTrace = std::make_unique<TProtocolTrace>(FPump, FPortCOM, [path] { return path; });
    std::string error;
    if (FTrace->Open(FJob.TracePath, error)) return true;
    FListener.RunLine(FIndex, "error: trace " + FJob.TracePath + ": " + error);
    return false;
}

TFlashResult TFlashRun::Execute() {
    ConfigurePortCOM(FPortCOM);
    const std::string path = FJob.Port.Path;
    FPortCOM.DevicePathResolver = [path](uint8_t) { return path; };
    FPortCOM.SetDeviceNumber(FJob.Port.Number);
    if (!OpenTrace()) {
        FResult.ExitCode = roUsage;
        return FResult;
    }
    TSerialPort& port = FTrace ? FTrace->Port() : FPortCOM;
    port.OnError = [this](TSerialPort&, const TPortError& error) {
        if (EndsTheRun(error.Code)) PortFailed(error.Text);
    };

    FEngine = std::make_unique<TUpdateEngine>(FPump, port, *this);
    FEngine->SetFastReplies(FJob.Fast);
    if (FTrace) FTrace->Attach(*FEngine);
    FSubscription = FEngine->Subscribe(*this);
    FEngine->SelectTreeNode(FJob.Model.Node);
    if (FEngine->Controls().BaudrateComboBox.Enabled)
        FEngine->BaudrateComboBoxChange(FJob.Model.RateItem);
    FEngine->SetFileNameText(FJob.File);

    if (FInterrupted) {
        FResult.ExitCode = roInterrupted;
    } else if (!FEngine->Start()) {
        // The file was refused as it was chosen; its box has been told.
        FResult.ExitCode = FResult.HasBox ? OutcomeOfBox(FResult.Box.Text, false) : roFileRefused;
    } else {
        WatchStall();
        FPump.RunUntil([this] { return FFinished || Idle(); });
        FStallTimer->SetEnabled(false);
        if (!FFinished) FResult.ExitCode = FInterrupted ? roInterrupted : roNotWritten;
    }
    FResult.AdapterType = FEngine->AdapterType();
    FEngine->Shutdown();
    FSubscription.Reset();
    FEngine.reset();
    FResult.Seconds = SecondsSince(FStart);
    if (FTrace) FTrace->Flush();
    return FResult;
}

// Open failures and a vanished device: the run cannot go on; it ends through Cancel at once
// instead of waiting out the adapter's time-outs.
void TFlashRun::PortFailed(const std::string& text) {
    FPortFailed = true;
    FListener.RunLine(FIndex, "error: " + Flat(text));
    FPump.Post([this] {
        if (FEngine) FEngine->Cancel();
    });
}

// A run waits for something only while one of the engine's timers runs or the decision waits
// for the operator. After a refused block the engine waits for the device's next byte with no
// time-out: the window's operator then reads the box and presses "Отменить"; the flasher does
// the same once nothing has moved for a second.
bool TFlashRun::Stalled() const {
    return FEngine->State() != usIdle && !FEngine->TimeOut().Enabled() &&
           !FEngine->WindUpPending() && !FEngine->BaudRateTimerPending() &&
           !FEngine->AwaitsConfirmation() && FEngine->HandlerDepth() == 0 && FEngine->ReceiveIdle();
}

void TFlashRun::WatchStall() {
    FStallTimer = FPump.CreateTimer();
    FStallTimer->SetInterval(cStallCheckMs);
    FStallTimer->OnTimer = [this] {
        FStalledTicks = Stalled() ? FStalledTicks + 1 : 0;
        if (FStalledTicks * cStallCheckMs < cStallMs) return;
        FStalledTicks = 0;
        if (!FInterrupted) FEngine->Cancel();
        else if (FEngine->RequestClose()) FFinished = true;
    };
    FStallTimer->SetEnabled(true);
}

void TFlashRun::Interrupt() {
    if (FInterrupted || FFinished) return;
    FInterrupted = true;
    // True: nothing to sign off (a family that ends at once); the run is over.
    if (FEngine && FEngine->RequestClose()) FFinished = true;
}

void TFlashRun::Identified(const TUpdateDecision& decision) {
    FResult.Decision = decision;
    // The engine is inside its receive handler: act once it has returned.
    FPump.Post([this, decision] { Decide(decision); });
}

void TFlashRun::Decide(const TUpdateDecision& decision) {
    if (FInterrupted || FFinished) return;
    if (FJob.Check) return Act("skip: check", false);
    if (!decision.AwaitsConfirmation) return Tell("write", false);
    if (!decision.NeedsUpdate && !FJob.Force) return Act("skip: no update needed", false);
    if (FJob.Yes || FJob.Force) return Act(decision.NeedsUpdate ? "write" : "write (forced)", true);
    if (!FJob.Ask) return Act("skip: no --yes and no terminal to ask", false);
    Tell("ask", true);
}

void TFlashRun::Answered(bool write) {
    if (FInterrupted || FFinished || !FEngine->AwaitsConfirmation()) return;
    Act(write ? "write" : "skip: answered no", write);
}

void TFlashRun::Tell(const char* action, bool asking) {
    FResult.DecisionText = action;
    FListener.RunDecision(FIndex, *FResult.Decision, action, asking);
}

void TFlashRun::Act(const char* action, bool write) {
    Tell(action, false);
    if (write) FEngine->Confirm();
    else FEngine->Cancel();
}

void TFlashRun::Progress(const TRunProgress& progress) {
    if (!FWriteStart) FWriteStart = TClock::now();
    FResult.Progress = progress;
    FResult.WriteSeconds = SecondsSince(*FWriteStart);
    FListener.RunProgress(FIndex, progress, FResult.WriteSeconds);
}

void TFlashRun::MessageBox(const TMessageBoxRequest& box) {
    FResult.HasBox = true;
    FResult.Box = box;
    FListener.RunLine(FIndex, BoxLine(box));
}

int TFlashRun::ExitCode(const TRunResult& result) const {
    if (FInterrupted) return roInterrupted;
    if (FPortFailed && result.Outcome != roWritten) return roPortFailed;
    if (FJob.Check && FResult.Decision && result.Outcome == roNotWritten)
        return FResult.Decision->NeedsUpdate ? roWritten : roNotWritten;
    return result.Outcome;
}

void TFlashRun::Finished(const TRunResult& result) {
    FResult.ExitCode = ExitCode(result);
    FFinished = true;
}

void TRunControl::Interrupt() {
    std::lock_guard<std::mutex> lock(FMutex);
    FInterrupted = true;
    if (FRun) FRun->PostInterrupt();
}

void TRunControl::Answer(bool write) {
    std::lock_guard<std::mutex> lock(FMutex);
    if (FRun) FRun->PostAnswer(write);
}

TFlashResult ExecuteFlashJob(const TFlashJob& job, size_t port, TFlashListener& listener,
                             TRunControl& control) {
    TFlashResult result;
    try {
        TFlashRun run(job, port, listener, control);
        result = run.Execute();
    } catch (const std::exception& e) {
        // Nothing in the run should throw; if it does, this port alone ends.
        result.Job = job;
        result.ExitCode = roWriteFailed;
        listener.RunLine(port, std::string("error: ") + e.what());
    }
    listener.RunFinished(port, result);
    return result;
}

}  // namespace kv
