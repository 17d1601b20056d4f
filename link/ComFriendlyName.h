#pragma once
// Serial port discovery: the port names the system has (COM1, COM33, ...) and, for the devices
// present, friendly names that end in "(COM<n>)", as the main window's port list wants them.
//
// Devices are read from sysfs (/sys/class/tty): a terminal with a "device" link and a node in
// /dev is a serial device, except a UART placeholder whose "type" attribute is 0 (no hardware
// behind it) and the kernel's console (listed in console/active, or console = Y): a wake byte
// written there would go to the system console. No device is opened while scanning, so no modem
// line moves. Numbers come from the port map (link/PortMap.h), which this fills; its explicit
// entries (pseudo-terminals) are listed when their path is a character device, except an entry
// that names the console.
//
// The friendly name is the device's model and vendor as the system's device database knows them
// (TNameSource: udev, or sysfs alone), its path and " (COM<n>)", e.g.
// "FT232R USB UART (FTDI) /dev/ttyUSB0 (COM33)".
//
// Every root is a parameter (TSerialPaths) so tests run against a fake tree.
// Threading: UI thread only.

#include "link/PortMap.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

struct TSerialPaths {
    std::string SysClassTty = "/sys/class/tty";
    std::string Dev = "/dev";
    std::string ById = "/dev/serial/by-id";
};

struct TDeviceNames {
    std::string Model;
    std::string Vendor;
};

class TNameSource {
public:
    virtual ~TNameSource() = default;
    virtual TDeviceNames NamesOf(const TSerialDevice& device) const = 0;
};

// The product and manufacturer strings of the nearest USB device above the port in sysfs.
class TSysfsNames : public TNameSource {
public:
    TDeviceNames NamesOf(const TSerialDevice& device) const override;
};

// udev's names (its hardware database first, then the device's own strings); sysfs for what
// udev does not know or when it does not run.
class TUdevNames : public TNameSource {
public:
    TDeviceNames NamesOf(const TSerialDevice& device) const override;
};

// A present serial-port device as the port list receives it.
struct TDevice {
    std::string ClassGUID;     // the serial ports' setup class
    std::string FriendlyName;  // ends in "(COM<n>)"
    std::string SetupClass;    // "Ports"
};

// Serial devices present, in natural name order (ttyS2 before ttyS10).
std::vector<TSerialDevice> ScanSerialDevices(const TSerialPaths& paths = {});

// True when the kernel's terminal name (ttyUSB0) is a serial device discovery would list, its
// /dev node aside.
bool IsSerialPort(const std::string& name, const TSerialPaths& paths = {});

// Fills list with the names of the ports present, sorted without regard to case as text
// (COM1, COM10, COM2). Gives new devices their numbers in map.
void GetComPortNames(std::vector<std::string>& list, TPortMap& map,
                     const TSerialPaths& paths = {});

// Replaces list with one record per port present. names defaults to TUdevNames.
void GetPortDevices(std::vector<TDevice>& list, TPortMap& map, const TSerialPaths& paths = {},
                    const TNameSource* names = nullptr);

// "<model> (<vendor>) <path> (COM<n>)", leaving out what is not known.
std::string FriendlyName(const TDeviceNames& names, const std::string& path, uint8_t number);

// The name the system's device database gives the serial device at path (its node, a link to
// it, or \\.\COM<n> on Windows), as the port list shows it without its path and number: "FT232R
// USB UART (FTDI)", "USB Serial Port"; empty when the database names none (an on-board UART, a
// pseudo-terminal) or path is no serial device present. Gives no port a number: a station that
// sees a thousand adapters leaves the settings file as it is. names defaults to TUdevNames.
std::string DeviceNameOf(const std::string& path, const TSerialPaths& paths = {},
                         const TNameSource* names = nullptr);

// The path of COM<number> by the map's rules on this system, without a settings file; empty
// when there is none.
std::string DefaultPortPath(uint8_t number);

}  // namespace kv
