// The port's own failures during a run: a port that does not open, and an adapter that goes
// away. Both end the run at once with the component's text; the time-outs would only have said
// later, and wrongly, that the adapter or the device is silent.
#include "app/engine/UpdateEngine.h"
#include "app/engine/UpdateGuards.h"

namespace kv {

// The port reports a failed Open from inside Open, and so a line it opened but could not
// configure: the run would go on at a rate the device does not listen to. A port that stays
// closed without a report (no port chosen) is left to the run's time-outs.
bool TUpdateEngine::OpenPort() {
    FOpenError.reset();
    FOpening = true;
    FPort.Open();
    FOpening = false;
    if (!FOpenError || (FPort.IsOpen() && FOpenError->Code != deConfig)) return true;
    PortFailed(FOpenError->Text);
    return false;
}

// Only a vanished device ends a run from outside Open; line errors are the protocol's to judge.
// A run that has already shown why it ended is not told again.
void TUpdateEngine::PortError(const TPortError& error) {
    if (FOpening) {
        if (!FOpenError) FOpenError = error;
        return;
    }
    if (error.Code != deGone || !FRunActive || FPortLost || FRunResult.HasBox) return;
    TDepthGuard depth(FHandlerDepth);
    PortFailed(error.Text);
}

// No sign-off: there is nothing left to sign off to. The wind-up closes the port.
void TUpdateEngine::PortFailed(const std::string& text) {
    FTimeOut.Stop();
    NoteOutcome(roPortFailed);
    Box(brPortFailed, text);
    FPortLost = true;
    FinishRun();
}

}  // namespace kv
