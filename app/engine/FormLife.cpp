/*
 * Carries the model, file and port from the settings into the engine's controls and back, and
 * keeps the port list in step with the devices present. FormCreate comes first, since FormShow
 * looks for the port text it restored in the newly discovered list. In the port combo, Tag holds
 * the index of the chosen item, or -1, and Text what is shown. The port number is parsed from
 * Text, so Text must be set before SetDeviceNumber is called.
 */
#include "app/engine/FormLife.h"

#include "app/engine/Catalogue.h"
#include "platform/MessageBoxHook.h"

#include <algorithm>

namespace kv {
namespace {

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The n of "COM<n>", -1 for any other name.
int ComNumber(const std::string& name) {
    if (name.size() < 4 || name.compare(0, 3, "COM") != 0) return -1;
    int number = 0;
    for (size_t i = 3; i < name.size(); ++i) {
        // The limit is tested before the multiplication, so number never exceeds 2559 and a long
        // digit string cannot overflow it.
        if (name[i] < '0' || name[i] > '9' || number > 255) return -1;
        number = number * 10 + (name[i] - '0');
    }
    return number >= 1 && number <= 255 ? number : -1;
}

std::string PortItem(const std::string& port, const std::vector<std::string>& friendlyNames) {
    // The closing bracket keeps COM1 from matching a device named "(COM10)".
    const std::string mark = "(" + port + ")";
    for (const auto& friendly : friendlyNames) {
        const auto at = friendly.find(mark);
        // "Serial Port (COM3)" becomes "(COM3) Serial Port"; whatever follows the mark is dropped.
        if (at != std::string::npos) return Trim(mark + " " + friendly.substr(0, at));
    }
    return mark;
}

}  // namespace

int PortNumberOfItem(const std::string& text) {
    if (text.size() < 6 || text.compare(0, 4, "(COM") != 0) return -1;
    const auto close = text.find(')');
    // Refuses "(COM)" and more than six digits, so the number fits an int. The range 1..255 is
    // checked by SelectedPortNumber, not here.
    if (close == std::string::npos || close == 4 || close > 10) return -1;
    int number = 0;
    for (size_t i = 4; i < close; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        number = number * 10 + (text[i] - '0');
    }
    return number;
}

// FRunWatch is the last member, so the subscription starts only when all the others are set.
TFormLife::TFormLife(TUpdateEngine& engine, TMainView& view, TIniFile& settings,
                     TPortDiscovery discovery)
    : FEngine(engine),
      FView(view),
      FSettings(settings),
      FDiscovery(std::move(discovery)),
      FRunWatch(engine.Subscribe(*this)) {}

void TFormLife::FormCreate() {
    const TSettings stored = ReadSettings(FSettings);
    FEngine.SetFastReplies(stored.FastReplies);
    auto& controls = FEngine.Controls();
    controls.TreeTag = stored.Number;
    FEngine.SelectTreeNode(FindKindNode(stored.Number));
    // The window is not active yet: a refused file only empties the name.
    FEngine.SetFileNameText(stored.File);
    if (!stored.Port.empty()) {
        // Ports have not been discovered yet, so the stored one stands alone in the list until
        // FillPortList replaces it.
        Ports().Items = {stored.Port};
        Ports().ItemIndex = 0;
        Ports().Text = stored.Port;
    }
    FEngine.ControlsChanged();
}

void TFormLife::FormShow() {
    FillPortList();
    auto& controls = FEngine.Controls();
    FEngine.FillBaudList(controls.TreeTag);
    FEngine.SelectFamily();
    // Needs the Tag that FillPortList has just set.
    ChooseListedPort();
    controls.WriteButton.Enabled = !controls.FileNameEdit.empty();
    controls.BaudrateComboBox.ItemIndex = controls.BaudrateComboBox.Tag;
    FEngine.SelectBaudIndex();
    FEngine.ControlsChanged();
}

void TFormLife::ChooseListedPort() {
    auto& ports = Ports();
    if (ports.Items.empty()) return;
    // A remembered port that was not found has Tag -1, and the first item is taken instead.
    if (ports.Tag < 0 || ports.Tag >= static_cast<int>(ports.Items.size()) ||
        ports.Items[ports.Tag].empty())
        ports.Tag = 0;
    ports.ItemIndex = ports.Tag;
    ports.Text = ports.Items[ports.Tag];
    FEngine.PortCOM().SetDeviceNumber(SelectedPortNumber());
}

std::vector<std::string> TFormLife::PortItems() {
    std::vector<std::pair<int, std::string>> ports;
    for (const auto& name : FDiscovery.PortNames ? FDiscovery.PortNames()
                                                 : std::vector<std::string>{}) {
        const std::string port = Trim(name);
        if (const int number = ComNumber(port); number > 0) ports.emplace_back(number, port);
    }
    if (ports.empty()) return {};
    // By number, so COM10 follows COM9.
    std::sort(ports.begin(), ports.end());
    // Sorting has put equal pairs side by side, so a port reported twice is listed once.
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    const auto friendly = FDiscovery.FriendlyNames ? FDiscovery.FriendlyNames()
                                                   : std::vector<std::string>{};
    std::vector<std::string> items;
    for (const auto& port : ports) items.push_back(PortItem(port.second, friendly));
    return items;
}

bool TFormLife::FillPortList() {
    auto items = PortItems();
    // A machine without a serial port until the adapter is plugged in: the window waits for it.
    FAwaitingPort = items.empty() && FDiscovery.Follows && FDiscovery.Follows();
    if (items.empty() && !FAwaitingPort) {
        ShowMessageBox("В системе нет свободных портов.", mbkError);
        FView.CloseWindow();
        return false;
    }
    auto& combo = Ports();
    const std::string remembered = Trim(combo.Text);
    combo.Items = std::move(items);
    // The whole item text must match here, while FollowPorts compares only the port number.
    const auto found = std::find(combo.Items.begin(), combo.Items.end(), remembered);
    combo.Tag = found == combo.Items.end() ? -1 : int(found - combo.Items.begin());
    combo.ItemIndex = combo.Tag;
    combo.Text = remembered;
    // Also set when the list is empty but waiting; otherwise PortsChanged would ignore the first
    // port to arrive.
    FListed = true;
    FEngine.ControlsChanged();
    return true;
}

void TFormLife::PortsChanged() {
    if (!FListed) return;
    // Under a run the change is only noted; StateChanged calls again once the engine is idle.
    FPortsStale = FEngine.State() != usIdle;
    if (!FPortsStale) FollowPorts();
}

void TFormLife::StateChanged(TUpdateState, TUpdateState to) {
    // PortsChanged asks the engine for its state again, so the list catches up only if State()
    // already reads usIdle when this event arrives.
    if (to == usIdle && FPortsStale) PortsChanged();
}

// The chosen port is found again by its number: a re-plugged adapter keeps its number (the port
// map) while its item may read differently (another device path).
void TFormLife::FollowPorts() {
    auto& combo = Ports();
    // Taken before the items are replaced; -1 when the text names no port.
    const int chosen = PortNumberOfItem(Trim(combo.Text));
    combo.Items = PortItems();
    const auto found = std::find_if(combo.Items.begin(), combo.Items.end(), [&](const auto& item) {
        return PortNumberOfItem(item) == chosen;
    });
    combo.Tag = found == combo.Items.end() ? -1 : int(found - combo.Items.begin());
    combo.ItemIndex = combo.Tag;
    // The text of a vanished port is kept, because its number is what finds the port when it
    // returns.
    if (found != combo.Items.end()) combo.Text = *found;
    // Only the first arrival picks a port and sets the device number. A port found again was
    // matched by number, so that number has not changed.
    if (FAwaitingPort && !combo.Items.empty()) {
        FAwaitingPort = false;
        ChooseListedPort();
    }
    FEngine.ControlsChanged();
}

uint8_t TFormLife::SelectedPortNumber() {
    const int number = PortNumberOfItem(Ports().Text);
    // "(COM300)" gives 0, no port, where a bare cast would give 44.
    return number >= 1 && number <= 255 ? uint8_t(number) : 0;
}

void TFormLife::CommComboBoxChange(int index) {
    auto& ports = Ports();
    // An index outside the list keeps the present choice.
    if (index >= 0 && index < static_cast<int>(ports.Items.size())) {
        ports.ItemIndex = index;
        ports.Text = ports.Items[index];
    }
    ports.Tag = ports.ItemIndex;
    FEngine.PortCOM().SetDeviceNumber(SelectedPortNumber());
    FEngine.ControlsChanged();
}

std::string TFormLife::FormDestroy() {
    FEngine.Shutdown();
    const auto& controls = FEngine.Controls();
    TSettings settings;
    settings.Number = controls.TreeTag;
    settings.File = controls.FileNameEdit;
    // The text is saved rather than the index, since the list may differ at the next start; a port
    // now unplugged is remembered too.
    settings.Port = controls.CommComboBox.Text;
    return WriteSettings(FSettings, settings);
}

}  // namespace kv
