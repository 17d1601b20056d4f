/*
 * Joins port discovery, the map from port numbers to device paths, and a monitor that reports
 * changes. The discovery handed out looks at FMonitor through a captured this, so it must not be
 * used after this object is gone.
 */
#include "app/ui/SystemPorts.h"

#include "app/engine/PortDiscovery.h"

#include <QSocketNotifier>

namespace kv {

TSystemPorts::TSystemPorts(TIniFile& settings, TSerialPaths paths)
    : FMap(&settings), FPaths(std::move(paths)) {}

TSystemPorts::~TSystemPorts() = default;

TPortDiscovery TSystemPorts::Discovery() {
    return SystemPortDiscovery(FMap, FPaths, [this] { return FMonitor != nullptr; });
}

std::function<std::string(uint8_t)> TSystemPorts::Resolver() { return PortPathResolver(FMap); }

bool TSystemPorts::Follow(std::function<void()> onChange, std::string& error) {
    // The old notifier goes before the monitor whose handle it watches is replaced. A failed call
    // therefore also ends an earlier watch.
    FNotifier.reset();
    FMonitor = FPaths.Dev == TSerialPaths().Dev ? OpenPortMonitor(error)
                                                : OpenFolderMonitor(FPaths.Dev, error);
    if (!FMonitor) return false;
    FNotifier = std::make_unique<QSocketNotifier>(FMonitor->Handle(), QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, FNotifier.get(),
                     [this, onChange = std::move(onChange)] {
                         // A wake-up that yields no events is not reported.
                         if (!FMonitor->ReadEvents().empty()) onChange();
                     });
    return true;
}

}  // namespace kv
