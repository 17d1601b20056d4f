#include "link/PortArrivals.h"

#include "link/DeviceNode.h"

#include <filesystem>
#include <fnmatch.h>

namespace kv {

namespace fs = std::filesystem;

TPortArrivals::TPortArrivals(std::string pattern, std::string byId)
    : FPattern(std::move(pattern)), FById(std::move(byId)) {}

std::vector<TArrival> TPortArrivals::Take(const std::vector<TPortEvent>& events) {
    std::vector<TArrival> arrivals;
    for (const TPortEvent& event : events) {
        if (event.Change == pcRemoved) {
            FPlugged.erase(event.Path);
            // Came and went in one wake-up: nothing to write to.
            std::erase_if(arrivals, [&](const TArrival& a) { return a.Path == event.Path; });
        } else if (!FPlugged.contains(event.Path) && Matches(event.Path)) {
            if (auto arrival = Arrive(event.Path)) arrivals.push_back(std::move(*arrival));
        }
    }
    return arrivals;
}

// Nothing when the path has gone already: its removal is on its way.
std::optional<TArrival> TPortArrivals::Arrive(const std::string& path) {
    const TDeviceNode node = InspectNode(path);
    if (node.Kind == nkMissing) return std::nullopt;
    TPlugged& plugged = FPlugged[path];
    plugged = {node.Id.Device, node.Id.Inode, false};
    if (node.Kind != nkSerial) {
        std::error_code ec;
        const fs::path target = fs::canonical(path, ec);
        return TArrival{path, avNotSerial, ec ? path : target.string()};
    }
    for (const auto& [other, was] : FPlugged)
        if (was.Taken && was.Device == node.Id.Device && was.Inode == node.Id.Inode)
            return TArrival{path, avSameDevice, other};
    plugged.Taken = true;
    return TArrival{path, avTaken, {}};
}

bool TPortArrivals::Matches(const std::string& path) const {
    if (FPattern.empty()) return true;
    auto matches = [this](const std::string& text) {
        return fnmatch(FPattern.c_str(), text.c_str(), 0) == 0;
    };
    if (matches(path)) return true;
    std::error_code ec;
    const fs::path node = fs::canonical(path, ec);
    if (ec) return false;  // gone already
    if (matches(node.string())) return true;
    for (fs::directory_iterator it(FById, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code linkError;
        if (fs::canonical(it->path(), linkError) == node && !linkError &&
            (matches(it->path().string()) || matches(it->path().filename().string())))
            return true;
    }
    return false;
}

}  // namespace kv
