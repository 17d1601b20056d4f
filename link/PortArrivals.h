#pragma once
// TPortArrivals: which devices a station that updates every device as it is plugged in takes,
// from the port monitor's events. A device is taken once when it appears and not again until it
// has been unplugged (its path removed), so a device that stays plugged in after its update is
// not written twice, and one plugged in again is. --only's pattern (a glob) restricts the
// devices taken: it is matched against the event's path, the device node the path leads to, and
// the names and paths of the device's links in the by-id folder (/dev/serial/by-id), so both
// "usb-FTDI_*" and "/dev/ttyUSB*" work.
//
// Of the devices the pattern names, some are passed over, each told once as it appears:
// - one that is no serial device (link/DeviceNode.h): a link to /dev/null, /dev/zero or the pty
//   multiplexer in a watched folder;
// - one that is already plugged under another path (its node and a link, two links): one
//   device, one run.
//
// Threading: one thread at a time.

#include "link/PortMonitor.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kv {

enum TArrivalVerdict : uint8_t {
    avTaken,
    avNotSerial,   // Other: what the path leads to
    avSameDevice,  // Other: the path under which the device is plugged already
};

struct TArrival {
    std::string Path;
    TArrivalVerdict Verdict = avTaken;
    std::string Other;

    bool operator==(const TArrival&) const = default;
};

class TPortArrivals {
public:
    // pattern empty: every device is taken.
    explicit TPortArrivals(std::string pattern = {}, std::string byId = "/dev/serial/by-id");

    // The devices that appeared, taken or passed over, in the order they appeared; forgets the
    // ones removed.
    std::vector<TArrival> Take(const std::vector<TPortEvent>& events);
    // A device's path (event path, node or by-id link) matches the pattern.
    bool Matches(const std::string& path) const;

private:
    struct TPlugged {
        uint64_t Device = 0;
        uint64_t Inode = 0;
        bool Taken = false;
    };
    std::optional<TArrival> Arrive(const std::string& path);

    std::string FPattern;
    std::string FById;
    std::map<std::string, TPlugged> FPlugged;  // appeared (taken or passed over), not yet removed
};

}  // namespace kv
