// What the engine tells its subscribers, and the record of the run that ends in Finished.
#include "app/engine/DeviceVersion.h"
#include "app/engine/UpdateEngine.h"

namespace kv {

TEngineSubscription TUpdateEngine::Subscribe(TEngineEvents& subscriber) {
    FEvents->Add(&subscriber);
    return TEngineSubscription(FEvents, &subscriber);
}

void TUpdateEngine::SetState(TUpdateState state) {
    if (state == FState) return;
    const TUpdateState from = FState;
    FState = state;
    FEvents->Each([&](TEngineEvents& s) { s.StateChanged(from, state); });
}

// An empty text shows nothing. The run's first box is the one that says how it ended.
void TUpdateEngine::ShowBox(const std::string& text, TMessageBoxKind kind, TBoxReason reason) {
    if (text.empty() || (FRunActive && FPortLost)) return;
    const TEngineBox box{{text, MessageBoxCaption(kind), kind}, reason};
    if (FRunActive && !FRunResult.HasBox) {
        FRunResult.HasBox = true;
        FRunResult.Box = box;
        NoteOutcome(OutcomeOf(reason));
    }
    FEvents->Each([&](TEngineEvents& s) { s.MessageBox(box); });
}

void TUpdateEngine::BeginRunRecord() {
    FRunActive = true;
    FWriting = false;
    FDecided = false;
    FPortLost = false;
    FOutcome.reset();
    FRunResult = TRunResult{};
}

// The first cause found is the run's outcome; later ones are its consequences.
void TUpdateEngine::NoteOutcome(TRunOutcome outcome) {
    if (FRunActive && !FOutcome) FOutcome = outcome;
}

void TUpdateEngine::NoteOperatorEnd() { NoteOutcome(FWriting ? roInterrupted : roNotWritten); }

// The versions as the labels show them; the labels are what the operator compares too.
TUpdateDecision TUpdateEngine::MakeDecision(bool awaitsConfirmation) const {
    TUpdateDecision decision;
    decision.DeviceVersion = FControls.ORPUVerLabel;
    decision.FileVersion = FControls.FileVerLabel;
    decision.NeedsUpdate = ParseVersion(decision.FileVersion) > ParseVersion(decision.DeviceVersion);
    decision.AwaitsConfirmation = awaitsConfirmation;
    return decision;
}

void TUpdateEngine::ReportDecision(const TUpdateDecision& decision) {
    FDecided = decision.AwaitsConfirmation;
    FEvents->Each([&](TEngineEvents& s) { s.Identified(decision); });
}

void TUpdateEngine::ReportProgress(uint32_t blocksDone) {
    TRunProgress progress;
    progress.BlocksDone = blocksDone;
    progress.BlockCount = FBlockCount;
    progress.TotalBytes = BytesInBlocks(FBlockCount);
    progress.BytesDone = BytesInBlocks(blocksDone);
    FEvents->Each([&](TEngineEvents& s) { s.Progress(progress); });
}

// A run that ends without a cause on record: a write that got no final answer failed, anything
// before the first block wrote nothing.
void TUpdateEngine::EndRunRecord() {
    if (!FRunActive) return;
    FRunActive = false;
    FDecided = false;
    FRunResult.Outcome = FOutcome.value_or(FWriting ? roWriteFailed : roNotWritten);
    FLastOutcome = FRunResult.Outcome;
    const TRunResult result = FRunResult;
    FEvents->Each([&](TEngineEvents& s) { s.Finished(result); });
}

// Not the write button's state: a front end without widgets has none.
bool TUpdateEngine::AwaitsConfirmation() const {
    return FRunActive && FDecided && !FWriting && FState == usIdentify && !WindUpPending();
}

bool TUpdateEngine::WaitsWithoutTimeOut() const {
    return FRunActive && FState != usIdle && !FTimeOut.Enabled() && !WindUpPending() &&
           !BaudRateTimerPending() && !AwaitsConfirmation() && !FFramedWriting && !Waiting();
}

// A run whose wind-up is still pending is over: WriteButtonClick winds it up at once, unless a
// handler of it is still on the stack.
bool TUpdateEngine::Start() {
    const bool over = FState == usIdle || WindUpPending();
    if (!over || (WindUpPending() && Waiting()) || FControls.FileNameEdit.empty()) return false;
    WriteButtonClick();
    return true;
}

bool TUpdateEngine::Confirm() {
    if (!AwaitsConfirmation()) return false;
    WriteButtonClick();
    return true;
}

}  // namespace kv
