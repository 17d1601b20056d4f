#include "app/win32/WinSystemPorts.h"

#include "app/engine/PortDiscovery.h"


namespace kv {

TWinSystemPorts::TWinSystemPorts(TIniFile& settings, TWaitPump& pump)
    : FMap(&settings), FPump(pump) {}

TWinSystemPorts::~TWinSystemPorts() {
    if (FMonitor) FPump.Unwatch(FMonitor->Handle());
}

TPortDiscovery TWinSystemPorts::Discovery() {
    return SystemPortDiscovery(FMap, {}, [this] { return FMonitor != nullptr; });
}

std::function<std::string(uint8_t)> TWinSystemPorts::Resolver() { return PortPathResolver(FMap); }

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
