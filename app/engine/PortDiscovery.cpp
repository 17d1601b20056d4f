/*
 * Wraps the port lookups in function objects that run anew at each call, so a list or path
 * reflects the port map at that moment.
 */
#include "app/engine/PortDiscovery.h"

#include <utility>
#include <vector>

namespace kv {

TPortDiscovery SystemPortDiscovery(TPortMap& map, const TSerialPaths& paths, std::function<bool()> follows) {
    TPortDiscovery discovery;
    // The map is captured by reference but paths by copy, so the caller's paths may go away once
    // the discovery is made.
    discovery.PortNames = [&map, paths] {
        std::vector<std::string> names;
        GetComPortNames(names, map, paths);
        return names;
    };
    discovery.FriendlyNames = [&map, paths] {
        std::vector<TDevice> devices;
        GetPortDevices(devices, map, paths);
        std::vector<std::string> names;
        for (const auto& device : devices) names.push_back(device.FriendlyName);
        return names;
    };
    discovery.Follows = std::move(follows);
    return discovery;
}

std::function<std::string(uint8_t number)> PortPathResolver(const TPortMap& map) {
    return [&map](uint8_t number) {
        const std::string mapped = map.PathOf(number);
        return mapped.empty() ? DefaultPortPath(number) : mapped;
    };
}

}  // namespace kv
