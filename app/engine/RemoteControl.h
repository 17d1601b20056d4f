#pragma once
// TRemoteControl: the commands another program sends to drive the window without a person at
// the keyboard (wire format and result codes in RemoteControlWire.h). Each command acts on the
// same controls and handlers as the operator, at once, and answers with its result.
//
// The handler keeps no state. While a run is under way commands 0..2 are refused with
// RemoteBusy (the operator's controls are locked then too), and command 3 never interrupts or
// continues a run; command 4 continues one only where the operator could press "Обновить". An item of the port list without the "(COM<n>)" form never matches a port
// number.
// No Qt. Threading: UI thread only; a command may run nested inside the engine's own waits.

#include "app/engine/FormLife.h"
#include "app/engine/RemoteControlWire.h"
#include "app/engine/UpdateEngine.h"

#include <cstdint>
#include <string>

namespace kv {

class TRemoteControl {
public:
    TRemoteControl(TUpdateEngine& engine, TFormLife& life);

    // Dispatches one message; the result goes back to the sender.
    uint32_t WMCopyData(const TRemoteRequest& request);

    uint32_t RemoteSetFile(const std::string& path);
    uint32_t RemoteSelectPortAndDevice(uint32_t argument);
    uint32_t RemoteCheckFile();
    uint32_t RemoteStart();
    uint32_t QueryButtons();
    uint32_t QueryOutcome();

private:
    TUpdateEngine& FEngine;
    TFormLife& FLife;
};

}  // namespace kv
