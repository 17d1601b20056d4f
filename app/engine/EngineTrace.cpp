// The engine's events as lines of the protocol trace.
#include "app/engine/EngineTrace.h"

#include "app/engine/UpdateEngine.h"

#include <array>

namespace kv {

const char* UpdateStateName(TUpdateState state) {
    // A name's position is its state's numeric value, so a state added to or moved in TUpdateState
    // needs the same change here.
    static constexpr std::array<const char*, 9> names = {
        "usIdle",     "usWake",   "usBaudSwitch", "usDeviceType", "usIdentify",
        "usWriteBlock", "usFinish", "usSignOff",    "usReset"};
    return state < names.size() ? names[state] : "us?";
}

// Only the state entered is logged; the state left is dropped.
void TEngineTrace::StateChanged(TUpdateState, TUpdateState to) { FLog.State(UpdateStateName(to)); }

void TEngineTrace::Identified(const TUpdateDecision& decision) {
    FLog.Event("decision device " + decision.DeviceVersion + " file " + decision.FileVersion +
               (decision.NeedsUpdate ? " needs update" : " needs no update"));
}

void TEngineTrace::MessageBox(const TEngineBox& box) {
    FLog.Event(std::string("box ") + (box.Kind == mbkSuccess ? "ok " : "error ") + box.Text);
}

void TEngineTrace::Finished(const TRunResult& result) {
    // The outcome goes out as its number, so a trace reader needs the enum's values.
    FLog.Event("finished " + std::to_string(result.Outcome));
}

// FLog is declared first because FPort and FEvents are built on it, and it is destroyed after
// them. The clock lambda holds the pump by reference, so the pump must outlive the log.
TProtocolTrace::TProtocolTrace(TMessagePump& pump, TSerialPort& port,
                               std::function<std::string()> portName)
    : FLog([&pump] { return pump.TickCount(); }), FPort(port, FLog), FEvents(FLog) {
    FPort.PortName = std::move(portName);
}

void TProtocolTrace::Attach(TUpdateEngine& engine) { FSubscription = engine.Subscribe(FEvents); }

}  // namespace kv
