#pragma once
// TSystemPorts: the machine's serial ports as the window lists them. Port discovery gives the
// names COM<n> and the devices' friendly names; the port map, kept in the [ПОРТЫ] section of the
// settings file, turns the number of the chosen item into a device path for the port component.
// The map shares the settings' TIniFile object, so neither overwrites what the other wrote.
//
// Follow watches the port monitor (link/PortMonitor.h) through a QSocketNotifier: the event
// loop wakes only when devices come or go. The monitor is the system's (udev, or inotify on
// /dev) for the system's folders, and inotify on paths.Dev for another tree (tests). The
// discovery's Follows says whether Follow has set one up.
//
// Threading: UI thread only.

#include "app/engine/FormLife.h"
#include "link/ComFriendlyName.h"
#include "link/PortMap.h"
#include "link/PortMonitor.h"
#include "platform/IniFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace kv {

class TSystemPorts {
public:
    explicit TSystemPorts(TIniFile& settings, TSerialPaths paths = {});
    ~TSystemPorts();

    TPortDiscovery Discovery();
    std::function<std::string(uint8_t number)> Resolver();

    // From now on onChange runs in the event loop each time serial devices came or went. False,
    // with the reason, when no monitor can be set up: the list then stays as it is.
    bool Follow(std::function<void()> onChange, std::string& error);

private:
    TPortMap FMap;
    TSerialPaths FPaths;
    std::unique_ptr<TPortMonitor> FMonitor;
    std::unique_ptr<QSocketNotifier> FNotifier;
};

}  // namespace kv
