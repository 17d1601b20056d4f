// TUdevNames: the friendly names of the system's device database.
#include "link/ComFriendlyName.h"

#include <libudev.h>

#include <cstdio>
#include <memory>

namespace kv {

namespace {

// udev's *_ENC values escape bytes as \xNN (spaces among them).
std::string Unescape(const char* value) {
    std::string text;
    for (const char* p = value; *p; ++p) {
        unsigned code = 0;
        if (p[0] == '\\' && p[1] == 'x' && std::sscanf(p + 2, "%2x", &code) == 1) {
            text += static_cast<char>(code);
            p += 3;
        } else {
            text += *p;
        }
    }
    return text;
}

std::string Property(udev_device* device, const char* fromDatabase, const char* encoded) {
    if (const char* value = udev_device_get_property_value(device, fromDatabase)) return value;
    if (const char* value = udev_device_get_property_value(device, encoded))
        return Unescape(value);
    return {};
}

}  // namespace

TDeviceNames TUdevNames::NamesOf(const TSerialDevice& device) const {
    TDeviceNames names;
    std::unique_ptr<udev, decltype(&udev_unref)> context(udev_new(), udev_unref);
    if (context) {
        std::unique_ptr<udev_device, decltype(&udev_device_unref)> tty(
            udev_device_new_from_subsystem_sysname(context.get(), "tty", device.Name.c_str()),
            udev_device_unref);
        if (tty) {
            names.Model = Property(tty.get(), "ID_MODEL_FROM_DATABASE", "ID_MODEL_ENC");
            names.Vendor = Property(tty.get(), "ID_VENDOR_FROM_DATABASE", "ID_VENDOR_ENC");
        }
    }
    const TDeviceNames sysfs = TSysfsNames().NamesOf(device);
    if (names.Model.empty()) names.Model = sysfs.Model;
    if (names.Vendor.empty()) names.Vendor = sysfs.Vendor;
    return names;
}

}  // namespace kv
