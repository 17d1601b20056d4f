#pragma once
// TFormLife: what the main window does when it is created, first shown and destroyed, and the
// serial port list: the settings (model, file, port) read and restored, the port items built
// from port discovery, the port component told the number of the chosen item, the settings
// written at the end.
//
// The list follows serial devices that come and go (PortsChanged, from the port monitor) while
// the window is idle: the chosen port stays chosen while its number is listed, even when its
// item reads differently; a chosen port that is gone stays shown, unchosen, and is chosen again
// when it comes back under its number; an empty list says nothing. A first show without any port
// ends the program after a box, unless the system announces ports as they come
// (TPortDiscovery::Follows): then the window opens with the list empty and waits (AwaitsFirstPort),
// and the first ports that come are chosen from as at the first show. Under a run the list does
// not change; it catches up when the run has wound up (the engine's state back to usIdle).
//
// Port items read "(COM<n>) friendly name", or "(COM<n>)" when no device names the port. Port
// names that are not COM<n> with n in 1..255 are left out of the list: no port number could
// reach the port component for them. An item text without the "(COM<n>)" form (a hand-written
// settings file) selects port number 0, i.e. no port: the port component's Open then opens
// nothing and reports nothing, so such a run ends through the time-outs ("Адаптер не
// обнаружен.", or the silent device of a family that announces itself).
//
// No Qt: tests drive it with the engine on the virtual pump. Threading: UI thread only.

#include "app/engine/EngineEvents.h"
#include "app/engine/Settings.h"
#include "app/engine/UpdateEngine.h"
#include "platform/IniFile.h"

#include <functional>
#include <string>
#include <vector>

namespace kv {

// Port discovery as the life cycle needs it.
struct TPortDiscovery {
    std::function<std::vector<std::string>()> PortNames;      // "COM1", "COM3", ...
    std::function<std::vector<std::string>()> FriendlyNames;  // of the present devices
    // True when a port monitor runs, i.e. new ports reach PortsChanged; null counts as false.
    std::function<bool()> Follows;
};

// The number in an item text "(COM<n>)...", -1 when the text has not that form.
int PortNumberOfItem(const std::string& text);

class TFormLife : private TEngineEvents {
public:
    TFormLife(TUpdateEngine& engine, TMainView& view, TIniFile& settings,
              TPortDiscovery discovery);

    void FormCreate();
    void FormShow();
    // Ends the run's timers, closes the port and writes the settings. Returns why the settings
    // could not be written, empty when they were.
    std::string FormDestroy();

    // Rebuilds the port items; false (after the error box and a close request) when the system
    // has no serial port and the list cannot follow devices.
    bool FillPortList();
    // The first show found no port and the list follows devices: no port has come since. The
    // window tells the operator to plug the adapter in while this holds.
    bool AwaitsFirstPort() const { return FAwaitingPort; }
    // The number of the chosen port item; 0 when there is none or it has no number.
    uint8_t SelectedPortNumber();
    // The operator (or a remote command) chose port item index.
    void CommComboBoxChange(int index);
    // Serial devices came or went. Nothing before the first list, nor after it found no port.
    void PortsChanged();

private:
    // A list that changed under the run catches up at the wind-up.
    void StateChanged(TUpdateState from, TUpdateState to) override;
    TComboState& Ports() { return FEngine.Controls().CommComboBox; }
    // The items for the ports present, by number; empty when there is none.
    std::vector<std::string> PortItems();
    void FollowPorts();
    // The port at CommComboBox.Tag when it is listed, else the first; the port component gets
    // its number. Nothing when the list is empty.
    void ChooseListedPort();

    TUpdateEngine& FEngine;
    TMainView& FView;
    TIniFile& FSettings;
    TPortDiscovery FDiscovery;
    bool FListed = false;      // the first show found ports
    bool FPortsStale = false;  // devices came or went under a run
    bool FAwaitingPort = false;
    TEngineSubscription FRunWatch;
};

}  // namespace kv
