#pragma once
// The machine's serial ports as both windows list them: discovery gives the names COM<n> and
// the present devices' friendly names; the port map (the [ПОРТЫ] section of the settings file)
// turns the number of the chosen item into the device path for the port component. How a
// window learns that devices came or went is its own (a socket notifier, the wait pump).
// Threading: UI thread only.

#include "app/engine/FormLife.h"
#include "link/ComFriendlyName.h"
#include "link/PortMap.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kv {

// map outlives the discovery; follows: whether a port monitor runs.
TPortDiscovery SystemPortDiscovery(TPortMap& map, const TSerialPaths& paths, std::function<bool()> follows);

// The mapped path of a port number, or the system's own name for it.
std::function<std::string(uint8_t number)> PortPathResolver(const TPortMap& map);

}  // namespace kv
