// Serial port discovery on Windows: the ports are the values of the registry's serial-device
// map (HARDWARE\DEVICEMAP\SERIALCOMM: the driver's device name, the port's name COM<n>); their
// friendly names are the ports class's, through SetupAPI, which already end in "(COM<n>)". The
// sysfs roots of TSerialPaths mean nothing here and are ignored.
#include "link/ComFriendlyName.h"

#include "platform/win32/WideText.h"

#include <windows.h>
#include <setupapi.h>
#include <devguid.h>

#include <algorithm>
#include <map>

namespace kv {

namespace {

// Port name (COM5) to the driver's device name (\Device\Serial0), as the registry lists them.
std::map<std::string, std::string> SerialComm() {
    std::map<std::string, std::string> ports;
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return ports;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        wchar_t value[256];
        DWORD nameSize = std::size(name), valueSize = sizeof value, type = 0;
        const LONG r = RegEnumValueW(key, i, name, &nameSize, nullptr, &type,
                                     reinterpret_cast<BYTE*>(value), &valueSize);
        if (r == ERROR_NO_MORE_ITEMS) break;
        if (r != ERROR_SUCCESS || type != REG_SZ) continue;
        value[std::min<size_t>(valueSize / sizeof(wchar_t), std::size(value) - 1)] = L'\0';
        ports[Utf8Text(value)] = Utf8Text(name);
    }
    RegCloseKey(key);
    return ports;
}

// The friendly names of the ports class's devices present, by port name.
std::map<std::string, std::string> PortsClassNames() {
    std::map<std::string, std::string> names;
    const HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE) return names;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &device); ++i) {
        wchar_t friendly[256] = {};
        wchar_t port[64] = {};
        DWORD size = sizeof port, type = 0;
        const HKEY key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE) continue;
        const bool named = RegQueryValueExW(key, L"PortName", nullptr, &type,
                                            reinterpret_cast<BYTE*>(port), &size) == ERROR_SUCCESS;
        RegCloseKey(key);
        if (named && SetupDiGetDeviceRegistryPropertyW(set, &device, SPDRP_FRIENDLYNAME, nullptr,
                                                       reinterpret_cast<BYTE*>(friendly),
                                                       sizeof friendly - sizeof(wchar_t), nullptr))
            names[Utf8Text(port)] = Utf8Text(friendly);
    }
    SetupDiDestroyDeviceInfoList(set);
    return names;
}

bool CaseLess(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) < std::toupper(static_cast<unsigned char>(y));
    });
}

}  // namespace

std::vector<TSerialDevice> ScanSerialDevices(const TSerialPaths&) {
    std::vector<TSerialDevice> devices;
    for (const auto& [port, device] : SerialComm()) {
        if (!TPortMap::PortNumber(port)) continue;
        devices.push_back({port, "\\\\.\\" + port, {}, device});
    }
    return devices;
}

bool IsSerialPort(const std::string& name, const TSerialPaths&) {
    return SerialComm().count(name) > 0;
}

void GetComPortNames(std::vector<std::string>& list, TPortMap& map, const TSerialPaths& paths) {
    list.clear();
    const auto devices = ScanSerialDevices(paths);
    map.Assign(devices);
    for (const TSerialDevice& d : devices)
        if (const auto number = map.NumberOf(d)) list.push_back(TPortMap::PortName(*number));
    std::sort(list.begin(), list.end(), CaseLess);
}

void GetPortDevices(std::vector<TDevice>& list, TPortMap& map, const TSerialPaths& paths,
                    const TNameSource*) {
    list.clear();
    const auto devices = ScanSerialDevices(paths);
    map.Assign(devices);
    const auto names = PortsClassNames();
    for (const TSerialDevice& d : devices) {
        const auto number = map.NumberOf(d);
        if (!number) continue;
        // A port the ports class does not name (some virtual ones) has no device here: the
        // port list shows its bare name, never the driver's kernel name.
        const auto named = names.find(d.Name);
        if (named == names.end()) continue;
        const std::string suffix = " (" + TPortMap::PortName(*number) + ")";
        std::string friendly = named->second;
        if (!friendly.ends_with(suffix)) friendly += suffix;
        list.push_back({"{4d36e978-e325-11ce-bfc1-08002be10318}", friendly, "Ports"});
    }
}

std::string DeviceNameOf(const std::string& path, const TSerialPaths&, const TNameSource*) {
    const std::string prefix = "\\\\.\\";
    const std::string port = path.starts_with(prefix) ? path.substr(prefix.size()) : path;
    const auto number = TPortMap::PortNumber(port);
    if (!number) return {};
    const auto names = PortsClassNames();
    const auto named = std::find_if(names.begin(), names.end(), [&](const auto& n) {
        return TPortMap::PortNumber(n.first) == number;
    });
    if (named == names.end()) return {};
    const std::string suffix = " (" + TPortMap::PortName(*number) + ")";
    const std::string& friendly = named->second;
    return friendly.ends_with(suffix) ? friendly.substr(0, friendly.size() - suffix.size()) : friendly;
}

std::string DefaultPortPath(uint8_t number) {
    return number == 0 ? std::string() : "\\\\.\\" + TPortMap::PortName(number);
}

}  // namespace kv
