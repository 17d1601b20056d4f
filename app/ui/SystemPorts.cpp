#include "app/ui/SystemPorts.h"

#include <QSocketNotifier>

namespace kv {

TSystemPorts::TSystemPorts(TIniFile& settings, TSerialPaths paths)
    : FMap(&settings), FPaths(std::move(paths)) {}

TSystemPorts::~TSystemPorts() = default;

TPortDiscovery TSystemPorts::Discovery() {
    TPortDiscovery discovery;
    discovery.PortNames = [this] {
        std::vector<std::string> names;
        GetComPortNames(names, FMap, FPaths);
        return names;
    };
    discovery.FriendlyNames = [this] {
        std::vector<TDevice> devices;
        GetPortDevices(devices, FMap, FPaths);
        std::vector<std::string> names;
        for (const auto& device : devices) names.push_back(device.FriendlyName);
        return names;
    };
    discovery.Follows = [this] { return FMonitor != nullptr; };
    return discovery;
}

std::function<std::string(uint8_t)> TSystemPorts::Resolver() {
    return [this](uint8_t number) {
        const std::string mapped = FMap.PathOf(number);
        return mapped.empty() ? DefaultPortPath(number) : mapped;
    };
}

bool TSystemPorts::Follow(std::function<void()> onChange, std::string& error) {
    FNotifier.reset();
    FMonitor = FPaths.Dev == TSerialPaths().Dev ? OpenPortMonitor(error)
                                                : OpenFolderMonitor(FPaths.Dev, error);
    if (!FMonitor) return false;
    FNotifier = std::make_unique<QSocketNotifier>(FMonitor->Handle(), QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, FNotifier.get(),
                     [this, onChange = std::move(onChange)] {
                         if (!FMonitor->ReadEvents().empty()) onChange();
                     });
    return true;
}

}  // namespace kv
