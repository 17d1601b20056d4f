#pragma once
// The window's update journal: the file the settings key "Журнал" names (none for "0", the
// default file without the key), and the port as the window's port list shows it.
//
// Threading: UI thread only.

#include "app/engine/MainControls.h"
#include "app/engine/UpdateJournal.h"

#include <functional>
#include <memory>
#include <string>

namespace kv {

// The port of the chosen item: "COM<n>", the device path, and the name the item shows between
// its "(COM<n>) " and the path.
TJournalPort WindowJournalPort(const TComboState& ports, const std::string& devicePath);

// Nothing when the setting turns the journal off. devicePath: the open line's path.
std::unique_ptr<TUpdateJournal> MakeWindowJournal(TMessagePump& pump, TUpdateEngine& engine,
                                                  const std::string& setting,
                                                  std::function<std::string()> devicePath);

}  // namespace kv
