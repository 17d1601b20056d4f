#include "app/win32/WinSystemPorts.h"

#include "link/ComFriendlyName.h"

namespace kv {

TWinSystemPorts::TWinSystemPorts(TIniFile& settings, TWaitPump& pump)
    : FMap(&settings), FPump(pump) {}

TWinSystemPorts::~TWinSystemPorts() {
    if (FMonitor) FPump.Unwatch(FMonitor->Handle());
}

TPortDiscovery TWinSystemPorts::Discovery() {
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
    discovery.Follows = [this] { return FMonitor != nullptr; };
    return discovery;
}

std::function<std::string(uint8_t)> TWinSystemPorts::Resolver() {
    return [this](uint8_t number) {
        const std::string mapped = FMap.PathOf(number);
        return mapped.empty() ? DefaultPortPath(number) : mapped;
    };
}

bool TWinSystemPorts::Follow(std::function<void()> onChange, std::string& error) {
    if (FMonitor) FPump.Unwatch(FMonitor->Handle());
    FMonitor = OpenPortMonitor(error);
    if (!FMonitor) return false;
    FPump.Watch(FMonitor->Handle(), [this, onChange = std::move(onChange)] {
        if (!FMonitor->ReadEvents().empty()) onChange();
    });
    return true;
}

}  // namespace kv
