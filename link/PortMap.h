#pragma once
// TPortMap: which device path stands behind each port number COM1..COM255.
//
// The program names ports by number, as the settings file and the remote-control protocol do,
// while the system names them by path. The map:
// - takes the entries of the settings file's section "ПОРТЫ" (keys "COM<n>", values device
//   paths) as they are: entries there win, and a pseudo-terminal is used by naming it there;
// - gives every serial device found that no entry names a number once, and writes it to that
//   section so it is kept: a port the system names COM<n> itself (Windows) gets n, an on-board
//   UART /dev/ttyS<k> gets COM<k+1>, any other device the
//   lowest free number from 33 on; a device with a stable name under /dev/serial/by-id is
//   entered by that name, so it keeps its number when it comes back under another ttyUSB name.
// Without a settings file the numbers live only as long as the map.
//
// Threading: UI thread only.

#include "platform/IniFile.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kv {

// A serial device as discovery found it.
struct TSerialDevice {
    std::string Name;       // kernel name: ttyS0, ttyUSB0, ttyACM1
    std::string Path;       // device node: /dev/ttyUSB0
    std::string StableKey;  // its /dev/serial/by-id link, or empty
    std::string SysDir;     // its sysfs directory
};

class TPortMap {
public:
    static constexpr uint8_t FirstFreeNumber = 33;
    static inline const std::string Section = "ПОРТЫ";

    // settings may be null: then nothing is kept beyond the map's life.
    explicit TPortMap(TIniFile* settings);

    // Gives numbers to the present devices that have none yet (see above).
    void Assign(const std::vector<TSerialDevice>& present);

    // The path entered for a number (a by-id link, a device node or a pseudo-terminal);
    // empty when the number is not mapped.
    std::string PathOf(uint8_t number) const;
    // The number of a device: entered under its stable key or its node.
    std::optional<uint8_t> NumberOf(const TSerialDevice& device) const;
    // Every entry, in number order.
    const std::map<uint8_t, std::string>& Entries() const { return FEntries; }

    // Why the last new entry could not be kept in the settings file; empty when it could.
    const std::string& WriteError() const { return FWriteError; }

    // "COM<n>" for 1..255; the number of such a name, or nothing.
    static std::string PortName(uint8_t number);
    static std::optional<uint8_t> PortNumber(const std::string& name);

private:
    std::optional<uint8_t> FreeNumber(const TSerialDevice& device) const;
    // Enters path under number, unless another program has given the number away since this
    // map was read: then the map learns that entry instead and returns false.
    bool Enter(uint8_t number, const std::string& path);

    TIniFile* FSettings;
    std::map<uint8_t, std::string> FEntries;
    std::string FWriteError;
};

}  // namespace kv
