// The window's journal: its file from the settings, its port from the port list.
#include "app/engine/WindowJournal.h"

#include "app/engine/FormLife.h"
#include "app/engine/UpdateEngine.h"
#include "link/PortMap.h"

namespace kv {

TJournalPort WindowJournalPort(const TComboState& ports, const std::string& devicePath) {
    TJournalPort port{.Name = {}, .Path = devicePath, .Adapter = {}};
    const bool listed = ports.ItemIndex >= 0 && ports.ItemIndex < static_cast<int>(ports.Items.size());
    const std::string item = listed ? ports.Items[ports.ItemIndex] : ports.Text;
    const int number = PortNumberOfItem(item);
    if (number < 1 || number > 255) return port;
    port.Name = TPortMap::PortName(static_cast<uint8_t>(number));
    // "(COM33) FT232R USB UART (FTDI) /dev/ttyUSB0": the name is what follows the number.
    std::string name = item.substr(item.find(')') + 1);
    for (const std::string& tail : {" (" + port.Name + ")", " " + devicePath})
        if (!tail.empty() && name.ends_with(tail)) name.resize(name.size() - tail.size());
    port.Adapter = name.starts_with(' ') ? name.substr(1) : name;
    return port;
}

std::unique_ptr<TUpdateJournal> MakeWindowJournal(TMessagePump& pump, TUpdateEngine& engine,
                                                  const std::string& setting,
                                                  std::function<std::string()> devicePath) {
    const std::string file = JournalFileOfSetting(setting);
    if (file.empty()) return nullptr;
    TJournalSource source{.Program = "kalvera-update",
                          .Port = [&engine, devicePath] {
                              return WindowJournalPort(engine.Controls().CommComboBox, devicePath());
                          }};
    auto journal = std::make_unique<TUpdateJournal>(pump, JournalPlace(file), std::move(source));
    journal->Attach(engine);
    return journal;
}

}  // namespace kv
