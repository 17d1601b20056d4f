#include "app/ui/SystemPorts.h"

#include "link/ComFriendlyName.h"

namespace kv {

TPortDiscovery TSystemPorts::Discovery() {
    TPortDiscovery discovery;
    discovery.PortNames = [this] {
        std::vector<std::string> names;
        GetComPortNames(names, FMap);
        return names;
    };
    discovery.FriendlyNames = [this] {
        std::vector<TDevice> devices;
        GetPortDevices(devices, FMap);
        std::vector<std::string> names;
        for (const auto& device : devices) names.push_back(device.FriendlyName);
        return names;
    };
    return discovery;
}

std::function<std::string(uint8_t)> TSystemPorts::Resolver() {
    return [this](uint8_t number) {
        const std::string mapped = FMap.PathOf(number);
        return mapped.empty() ? DefaultPortPath(number) : mapped;
    };
}

}  // namespace kv
