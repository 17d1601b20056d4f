#pragma once
// What the Win32 serial device layer shares with its open-failure texts and its tests: the one
// translation of Win32 error codes into the outcomes the component tells apart, and the names
// of a port. Pure functions; any thread.

#include "link/SerialPort.h"

#include <cstdint>
#include <string>

namespace kv {

// How long Write waits for the driver to take its bytes before it cancels the rest: the
// contract's bound on a write.
inline constexpr uint32_t WriteWaitMs = 2000;
// How long a cancelled read or write may take to end before the device counts as gone.
inline constexpr uint32_t CancelWaitMs = 500;

TDeviceError Translate(uint32_t winError);

// The device name CreateFileW opens for a port path: "COM12" and "\\.\COM12" both give
// "\\.\COM12" (the only form that reaches ports past COM9).
std::wstring CommDeviceName(const std::string& path);

// The port as the operator knows it: "COM12" for "\\.\COM12".
std::string PortDisplayName(const std::string& path);

}  // namespace kv
