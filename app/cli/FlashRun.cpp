// One port's update in the flasher: the engine driven by options, on a pump of its own.
#include "app/cli/FlashRun.h"

#include "app/cli/FlashReport.h"
#include "app/engine/EngineTrace.h"
#include "app/engine/UpdateEngine.h"
#include "app/engine/UpdateJournal.h"
#include "link/PortSetup.h"
#include "link/SBCOMport.h"
#include "platform/SystemPump.h"

#include <atomic>
#include <chrono>
#include <memory>

namespace kv {

namespace {

using TClock = std::chrono::steady_clock;

constexpr uint32_t cStallCheckMs = 250;
constexpr uint32_t cStallMs = 1000;

// The journal's failure is told once per process, however many ports or plugs fail with it.
std::atomic<bool> JournalFailureTold{false};

double SecondsSince(TClock::time_point start) {
    return std::chrono::duration<double>(TClock::now() - start).count();
}

}  // namespace

std::string BoxLine(const TEngineBox& box) {
    return (box.Kind == mbkSuccess ? "ok: " : "error: ") + box.Text;
}

class TFlashRun : public TEngineEvents {
public:
    TFlashRun(const TFlashJob& job, size_t port, TFlashListener& listener, TRunControl& control);
    ~TFlashRun() override;

    TFlashResult Execute();
    void PostInterrupt() { FPump.Post([this] { Interrupt(); }); }
    void PostAnswer(bool write) { FPump.Post([this, write] { Answered(write); }); }

    // the engine's events
    void StateChanged(TUpdateState, TUpdateState to) override { FListener.RunState(FIndex, to); }
    void Identified(const TUpdateDecision& decision) override;
    void Progress(const TRunProgress& progress) override;
    void MessageBox(const TEngineBox& box) override;
    void Finished(const TRunResult& result) override;

private:
    bool OpenTrace();
    void EndTrace();
    void OpenJournal();
    void Choose();
    void Interrupt();
    void Decide(const TUpdateDecision& decision);
    void Answered(bool write);
    void Tell(const char* action, bool asking);
    void Act(const char* action, bool write);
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
    std::unique_ptr<TUpdateJournal> FJournal;
    std::unique_ptr<TPumpTimer> FStallTimer;
    int FStalledTicks = 0;

    TFlashResult FResult;
    TClock::time_point FStart = TClock::now();
    std::optional<TClock::time_point> FWriteStart;
    bool FFinished = false;
};

TFlashRun::TFlashRun(const TFlashJob& job, size_t port, TFlashListener& listener,
                     TRunControl& control)
    : FJob(job), FIndex(port), FListener(listener), FControl(control), FPortCOM(FPump) {
    FResult.Job = job;
    std::lock_guard<std::mutex> lock(FControl.FMutex);
    FControl.FRun = this;
    FResult.Interrupted = FControl.FInterrupted;
}

TFlashRun::~TFlashRun() {
    std::lock_guard<std::mutex> lock(FControl.FMutex);
    FControl.FRun = nullptr;
}

bool TFlashRun::OpenTrace() {
    if (FJob.TracePath.empty()) return true;
    const std::string path = FJob.Port.Path;
    FTrace = std::make_unique<TProtocolTrace>(FPump, FPortCOM, [path] { return path; });
    // The screen redraws status lines on standard error: the trace's end comes as a run line.
    FTrace->TellEndItself();
    std::string error;
    if (FTrace->Open(FJob.TracePath, error)) return true;
    FListener.RunLine(FIndex, "error: trace " + FJob.TracePath + ": " + error);
    return false;
}

void TFlashRun::EndTrace() {
    FTrace->Flush();
    FResult.TraceEnd = FTrace->EndReason();
    if (!FResult.TraceEnd.empty())
        FListener.RunLine(FIndex, "error: trace ended: " + FJob.TracePath + ": " + FResult.TraceEnd);
}

// Subscribed after the run itself, so the record's exit code is the one the run exits with.
void TFlashRun::OpenJournal() {
    if (FJob.JournalPath.empty()) return;
    TJournalSource source{.Program = "kalvera-flash",
                          .Port = [this] { return TJournalPort{FJob.Port.Given, FJob.Port.Path, FJob.Adapter}; },
                          .Plug = FJob.Plug,
                          .Outcome = [this](const TRunResult&) {
                              const TExitStatus status = ExitStatusOf(FResult);
                              return TOutcomeCode{status.Code, status.Word};
                          }};
    FJournal = std::make_unique<TUpdateJournal>(FPump, JournalPlace(FJob.JournalPath), std::move(source));
    FJournal->OnFailed = [this](const std::string& reason) {
        if (!JournalFailureTold.exchange(true))
            FListener.RunLine(FIndex, "журнал обновлений не записан: " + FJob.JournalPath + ": " + reason);
    };
    FJournal->Attach(*FEngine);
}

// The rate only where the model offers a choice; a refused file has shown its box.
void TFlashRun::Choose() {
    FEngine->SelectKind(FJob.Model.Kind);
    FEngine->SelectRate(FJob.Model.RateItem);
    FEngine->SelectFile(FJob.File);
}

TFlashResult TFlashRun::Execute() {
    ConfigurePortCOM(FPortCOM);
    const std::string path = FJob.Port.Path;
    FPortCOM.DevicePathResolver = [path](uint8_t) { return path; };
    FPortCOM.SetDeviceNumber(FJob.Port.Number);
    if (!OpenTrace()) {
        FResult.Usage = true;
        return FResult;
    }
    TSerialPort& port = FTrace ? FTrace->Port() : FPortCOM;
    FEngine = std::make_unique<TUpdateEngine>(FPump, port);
    FEngine->SetFastReplies(FJob.Fast);
    FEngine->SetAlwaysDecide(true);
    if (FTrace) FTrace->Attach(*FEngine);
    FSubscription = FEngine->Subscribe(*this);
    OpenJournal();
    Choose();

    if (FResult.Interrupted) {
        // Stopped before it began: nothing to tell the device.
    } else if (!FEngine->Start()) {
        FResult.Outcome = roFileRefused;
    } else {
        WatchStall();
        FPump.RunUntil([this] { return FFinished; });
        FStallTimer->SetEnabled(false);
    }
    FResult.AdapterType = FEngine->AdapterType();
    FResult.LowLatency = LatencyWord(FPortCOM.LowLatency().Answer);
    FEngine->Shutdown();
    FSubscription.Reset();
    FJournal.reset();
    FEngine.reset();
    FResult.Seconds = SecondsSince(FStart);
    if (FTrace) EndTrace();
    return FResult;
}

// Once the run has waited a second for a device that has no time-out to keep, it is stopped:
// what the window's operator does after reading the box.
void TFlashRun::WatchStall() {
    FStallTimer = FPump.CreateTimer();
    FStallTimer->SetInterval(cStallCheckMs);
    FStallTimer->OnTimer = [this] {
        FStalledTicks = FEngine->WaitsWithoutTimeOut() ? FStalledTicks + 1 : 0;
        if (FStalledTicks * cStallCheckMs < cStallMs) return;
        FStalledTicks = 0;
        FEngine->Stop();
    };
    FStallTimer->SetEnabled(true);
}

void TFlashRun::Interrupt() {
    if (FResult.Interrupted || FFinished) return;
    FResult.Interrupted = true;
    if (FEngine) FEngine->Stop();
}

void TFlashRun::Identified(const TUpdateDecision& decision) {
    FResult.Decision = decision;
    // The engine is inside its receive handler: act once it has returned. The run waits at
    // the decision meanwhile, whatever the family.
    FPump.Post([this, decision] { Decide(decision); });
}

void TFlashRun::Decide(const TUpdateDecision& decision) {
    if (FResult.Interrupted || FFinished || !FEngine->AwaitsConfirmation()) return;
    if (FJob.Check) return Act("skip: check", false);
    if (!decision.NeedsUpdate && !FJob.Force) return Act("skip: no update needed", false);
    if (FJob.Yes || FJob.Force) return Act(decision.NeedsUpdate ? "write" : "write (forced)", true);
    if (!FJob.Ask) return Act("skip: no --yes and no terminal to ask", false);
    Tell("ask", true);
}

void TFlashRun::Answered(bool write) {
    if (FResult.Interrupted || FFinished || !FEngine->AwaitsConfirmation()) return;
    Act(write ? "write" : "skip: answered no", write);
}

void TFlashRun::Tell(const char* action, bool asking) {
    FResult.DecisionText = action;
    FListener.RunDecision(FIndex, *FResult.Decision, action, asking);
}

void TFlashRun::Act(const char* action, bool write) {
    Tell(action, false);
    if (write) FEngine->Confirm();
    else FEngine->Stop();
}

void TFlashRun::Progress(const TRunProgress& progress) {
    if (!FWriteStart) FWriteStart = TClock::now();
    FResult.Progress = progress;
    FResult.WriteSeconds = SecondsSince(*FWriteStart);
    FListener.RunProgress(FIndex, progress, FResult.WriteSeconds);
}

void TFlashRun::MessageBox(const TEngineBox& box) {
    FResult.HasBox = true;
    FResult.Box = box;
    FListener.RunLine(FIndex, BoxLine(box));
}

void TFlashRun::Finished(const TRunResult& result) {
    FResult.Outcome = result.Outcome;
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
        result.Outcome = roWriteFailed;
        listener.RunLine(port, std::string("error: ") + e.what());
    }
    const TExitStatus status = ExitStatusOf(result);
    result.ExitCode = status.Code;
    result.Word = status.Word;
    listener.RunFinished(port, result);
    return result;
}

}  // namespace kv
