#pragma once
// How this system names the flasher's ports beyond the port map: what a COM<n> the map does
// not hold opens, and what counts as a device path. On Windows a COM name is the device itself
// (\\.\COM<n>), listed in the registry or not (some virtual and Bluetooth ports are not), and a
// device path may be written with backslashes; elsewhere a COM<n> needs the map's entry.
//
// Pure functions, any thread.

#include <cstdint>
#include <string>

namespace kv {

// The device path COM<number> opens when the map has no entry for it; empty when it names
// nothing then.
std::string UnmappedPortPath(uint8_t number);

// True when given is a device path rather than a port's name.
bool IsDevicePath(const std::string& given);

}  // namespace kv
