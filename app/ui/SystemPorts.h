#pragma once
// TSystemPorts: the machine's serial ports as the window lists them. Port discovery gives the
// names COM<n> and the devices' friendly names; the port map, kept in the [ПОРТЫ] section of the
// settings file, turns the number of the chosen item into a device path for the port component.
// The map shares the settings' TIniFile object, so neither overwrites what the other wrote.
// Threading: UI thread only.

#include "app/engine/FormLife.h"
#include "link/PortMap.h"
#include "platform/IniFile.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kv {

class TSystemPorts {
public:
    explicit TSystemPorts(TIniFile& settings) : FMap(&settings) {}

    TPortDiscovery Discovery();
    std::function<std::string(uint8_t number)> Resolver();

private:
    TPortMap FMap;
};

}  // namespace kv
