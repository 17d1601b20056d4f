#include "app/engine/RemoteControl.h"

#include "app/engine/Catalogue.h"
#include "app/engine/OutcomeCodes.h"


namespace kv {

TRemoteControl::TRemoteControl(TUpdateEngine& engine, TFormLife& life)
    : FEngine(engine), FLife(life) {}

uint32_t TRemoteControl::WMCopyData(const TRemoteRequest& request) {
    const bool changesChoice = request.Command == rcSetFile ||
                               request.Command == rcSelectPortAndDevice ||
                               request.Command == rcCheckFile;
    // The check stands only here; the Remote methods for these three commands do not repeat it
    // when called directly.
    if (changesChoice && FEngine.State() != usIdle) return RemoteBusy;
    switch (request.Command) {
        case rcSetFile: return RemoteSetFile(request.Path);
        case rcSelectPortAndDevice: return RemoteSelectPortAndDevice(request.Argument);
        case rcCheckFile: return RemoteCheckFile();
        case rcStart: return RemoteStart();
        case rcConfirm: return FEngine.Confirm() ? 0 : 1;
        case rcQueryState: return FEngine.State();
        case rcQueryButtons: return QueryButtons();
        case rcQueryOutcome: return QueryOutcome();
        default: return 0;
    }
}

uint32_t TRemoteControl::RemoteSetFile(const std::string& path) {
    FEngine.SetFileNameText(path);
    FEngine.ControlsChanged();
    return 0;
}

uint32_t TRemoteControl::RemoteSelectPortAndDevice(uint32_t argument) {
    const uint32_t port = argument >> 16;
    const int kind = static_cast<int>(argument & 0xFFFF);
    auto& ports = FEngine.Controls().CommComboBox;
    int match = -1;
    for (size_t i = 0; i < ports.Items.size() && match < 0; ++i) {
        const int number = PortNumberOfItem(ports.Items[i]);
        // Without the test for a negative number, -1 masked to 16 bits would be 65535 and match
        // that port. For argument 0x00030012 the port sought is 3 and the kind 18.
        if (number >= 0 && (uint32_t(number) & 0xFFFF) == port) match = static_cast<int>(i);
    }
    // Also without a match: the port component keeps the number of the item already chosen.
    FLife.CommComboBoxChange(match >= 0 ? match : ports.ItemIndex);
    if (match < 0) return 1;
    const int node = FindKindNode(kind);
    // Runs for an unknown kind too, so by the time 2 is returned the port choice has already been
    // passed on.
    FEngine.SelectTreeNode(node);
    FEngine.ControlsChanged();
    return node < 0 ? 2 : 0;
}

uint32_t TRemoteControl::RemoteCheckFile() {
    const bool loaded = FEngine.LoadImageFile();
    FEngine.ControlsChanged();
    return loaded ? 0 : 1;
}

uint32_t TRemoteControl::RemoteStart() {
    // Start has its own check because it answers 1 during a run, not RemoteBusy.
    if (FEngine.State() != usIdle) return 1;
    FEngine.WriteButtonClick();
    return 0;
}

uint32_t TRemoteControl::QueryOutcome() {
    const auto outcome = FEngine.LastOutcome();
    return outcome ? static_cast<uint32_t>(OutcomeCode(*outcome).Code) : RemoteNoOutcome;
}

uint32_t TRemoteControl::QueryButtons() {
    const auto& controls = FEngine.Controls();
    // An enabled WriteButton with no decision and CancelButton hidden gives 1; all three together
    // give 7.
    return (controls.WriteButton.Enabled ? 1u : 0u) |
           (FEngine.Decided() ? 2u : 0u) |
           (controls.CancelButton.Visible ? 4u : 0u);
}

}  // namespace kv
