#pragma once
// TPortArrivals: which devices a station that updates every device as it is plugged in takes,
// from the port monitor's events. A device is taken once when it appears and not again until it
// has been unplugged (its path removed), so a device that stays plugged in after its update is
// not written twice, and one plugged in again is. --only's pattern (a glob) restricts the
// devices taken: it is matched against the event's path, the device node the path leads to, and
// the names and paths of the device's links in the by-id folder (/dev/serial/by-id), so both
// "usb-FTDI_*" and "/dev/ttyUSB*" work.
//
// Threading: one thread at a time.

#include "link/PortMonitor.h"

#include <set>
#include <string>
#include <vector>

namespace kv {

class TPortArrivals {
public:
    // pattern empty: every device is taken.
    explicit TPortArrivals(std::string pattern = {}, std::string byId = "/dev/serial/by-id");

    // The paths to take now, in the order they appeared; forgets the ones removed.
    std::vector<std::string> Take(const std::vector<TPortEvent>& events);
    // A device's path (event path, node or by-id link) matches the pattern.
    bool Matches(const std::string& path) const;

private:
    std::string FPattern;
    std::string FById;
    std::set<std::string> FPlugged;  // taken and not yet removed
};

}  // namespace kv
