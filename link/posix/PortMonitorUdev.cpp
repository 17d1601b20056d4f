// The port monitor's udev source, and the choice between the two sources.
#include "link/PortMonitor.h"

#include "link/ComFriendlyName.h"

#include <libudev.h>

#include <cstring>
#include <optional>
#include <unistd.h>

namespace kv {

namespace {

constexpr const char* UdevControl = "/run/udev/control";
constexpr const char* DefaultFolder = "/dev";

class TUdevMonitor : public TPortMonitor {
public:
    TUdevMonitor(udev* context, udev_monitor* monitor) : FUdev(context), FMonitor(monitor) {}
    ~TUdevMonitor() override {
        udev_monitor_unref(FMonitor);
        udev_unref(FUdev);
    }

    // The monitor's socket is non-blocking: receiving ends when nothing waits.
    int Handle() const override { return udev_monitor_get_fd(FMonitor); }
    std::string Source() const override { return "udev"; }

    std::vector<TPortEvent> ReadEvents() override {
        std::vector<TPortEvent> events;
        while (udev_device* device = udev_monitor_receive_device(FMonitor)) {
            if (const auto event = EventOf(device)) events.push_back(*event);
            udev_device_unref(device);
        }
        return events;
    }

private:
    static std::optional<TPortEvent> EventOf(udev_device* device) {
        const char* action = udev_device_get_action(device);
        const char* node = udev_device_get_devnode(device);
        const char* name = udev_device_get_sysname(device);
        if (!action || !node || !name) return std::nullopt;
        if (std::strcmp(action, "remove") == 0) return TPortEvent{pcRemoved, node};
        if (std::strcmp(action, "add") == 0 && IsSerialPort(name)) return TPortEvent{pcAdded, node};
        return std::nullopt;
    }

    udev* FUdev;
    udev_monitor* FMonitor;
};

}  // namespace

bool UdevRuns() { return access(UdevControl, F_OK) == 0; }

std::unique_ptr<TPortMonitor> OpenUdevMonitor(std::string& error) {
    udev* context = udev_new();
    udev_monitor* monitor = context ? udev_monitor_new_from_netlink(context, "udev") : nullptr;
    if (monitor && udev_monitor_filter_add_match_subsystem_devtype(monitor, "tty", nullptr) >= 0 &&
        udev_monitor_enable_receiving(monitor) >= 0)
        return std::make_unique<TUdevMonitor>(context, monitor);
    error = "udev monitor: " + std::string(std::strerror(errno));
    if (monitor) udev_monitor_unref(monitor);
    if (context) udev_unref(context);
    return nullptr;
}

std::unique_ptr<TPortMonitor> OpenPortMonitor(std::string& error) {
    if (UdevRuns())
        if (auto monitor = OpenUdevMonitor(error)) return monitor;
    return OpenFolderMonitor(DefaultFolder, error,
                             [](const std::string& name) { return IsSerialPort(name); });
}

}  // namespace kv
