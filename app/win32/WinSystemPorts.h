#pragma once
// TWinSystemPorts: the machine's serial ports as the window lists them on Windows. Port
// discovery gives the names COM<n> and the devices' friendly names; the port map, kept in the
// [ПОРТЫ] section of the settings file, turns the number of the chosen item into a device path
// for the port component. The map shares the settings' TIniFile object, so neither overwrites
// what the other wrote.
//
// Follow watches the system's device-change notices (link/PortMonitor.h) through the pump:
// the loop wakes only when devices come or go. The discovery's Follows says whether it does.
//
// Threading: UI thread only.

#include "app/engine/FormLife.h"
#include "link/PortMap.h"
#include "link/PortMonitor.h"
#include "platform/IniFile.h"
#include "platform/win32/WaitPump.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kv {

class TWinSystemPorts {
public:
    TWinSystemPorts(TIniFile& settings, TWaitPump& pump);
    ~TWinSystemPorts();

    TPortDiscovery Discovery();
    std::function<std::string(uint8_t number)> Resolver();

    // From now on onChange runs in the pump each time serial devices came or went. False, with
    // the reason, when the system gives no notices: the list then stays as it is.
    bool Follow(std::function<void()> onChange, std::string& error);

private:
    TPortMap FMap;
    TWaitPump& FPump;
    std::unique_ptr<TPortMonitor> FMonitor;
};

}  // namespace kv
