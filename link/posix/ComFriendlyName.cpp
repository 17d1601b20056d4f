#include "link/ComFriendlyName.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <system_error>

namespace kv {

namespace fs = std::filesystem;

namespace {

// The setup class of serial ports, as port lists have always carried it.
constexpr const char* PortsClassGuid = "{4D36E978-E325-11CE-BFC1-08002BE10318}";
constexpr const char* PortsClass = "Ports";
constexpr int UsbAncestorLevels = 4;

std::string ReadAttribute(const fs::path& file) {
    std::ifstream in(file);
    std::string value;
    std::getline(in, value);
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back())))
        value.pop_back();
    return value;
}

// A UART slot the driver registered without hardware behind it.
bool IsPlaceholder(const fs::path& sysDir) {
    std::error_code ec;
    return fs::exists(sysDir / "type", ec) && ReadAttribute(sysDir / "type") == "0";
}

// ttyS2 before ttyS10: the letters, then the number at the end.
bool NaturalLess(const std::string& a, const std::string& b) {
    auto split = [](const std::string& s) {
        size_t digits = s.size();
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(s[digits - 1]))) --digits;
        return std::pair{s.substr(0, digits), s.size() - digits};
    };
    const auto [prefixA, lengthA] = split(a);
    const auto [prefixB, lengthB] = split(b);
    if (prefixA != prefixB) return prefixA < prefixB;
    if (lengthA != lengthB) return lengthA < lengthB;
    return a < b;
}

bool CaseInsensitiveLess(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) <
               std::toupper(static_cast<unsigned char>(y));
    });
}

// "<model> (<vendor>)", leaving out what is not known.
std::string NamesText(const TDeviceNames& names) {
    std::string text = names.Model;
    if (!names.Vendor.empty()) text += (text.empty() ? "" : " ") + ("(" + names.Vendor + ")");
    return text;
}

// Visits the entries of a folder; a folder that cannot be read, or stops being readable, simply
// ends the walk (std::filesystem would throw).
template <typename F>
void ForEachEntry(const fs::path& dir, F visit) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        visit(it->path());
}

std::string StableKeyOf(const std::string& name, const fs::path& byId) {
    std::string key;
    ForEachEntry(byId, [&](const fs::path& link) {
        std::error_code ec;
        if (key.empty() && fs::is_symlink(link, ec) && fs::read_symlink(link, ec).filename() == name)
            key = link.string();
    });
    return key;
}

bool IsCharacterDevice(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// A serial device with a /dev node; Console when the kernel writes its console to it, which no
// wake byte may reach.
struct TTerminal {
    TSerialDevice Device;
    bool Console;
};

// The terminals the kernel names as its active consoles ("ttyS0 tty0").
std::set<std::string> ActiveConsoles(const TSerialPaths& paths) {
    std::ifstream in(fs::path(paths.SysClassTty) / "console" / "active");
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// A UART's own console attribute says the same where the active list cannot be read.
bool IsConsole(const fs::path& sysDir, const std::set<std::string>& active) {
    return active.count(sysDir.filename().string()) || ReadAttribute(sysDir / "console") == "Y";
}

// A terminal with hardware behind it.
bool HasHardware(const fs::path& sysDir) {
    std::error_code ec;
    return fs::exists(sysDir / "device", ec) && !IsPlaceholder(sysDir);
}

std::vector<TTerminal> ScanTerminals(const TSerialPaths& paths) {
    const auto active = ActiveConsoles(paths);
    std::vector<TTerminal> terminals;
    ForEachEntry(paths.SysClassTty, [&](const fs::path& sysDir) {
        std::error_code ec;
        if (!HasHardware(sysDir)) return;
        const std::string name = sysDir.filename().string();
        const fs::path node = fs::path(paths.Dev) / name;
        // Sysfs may know a port whose node was never made (a container, a removed node).
        if (!fs::exists(node, ec)) return;
        terminals.push_back({{name, node.string(), StableKeyOf(name, paths.ById), sysDir.string()},
                             IsConsole(sysDir, active)});
    });
    std::sort(terminals.begin(), terminals.end(), [](const auto& a, const auto& b) {
        return NaturalLess(a.Device.Name, b.Device.Name);
    });
    return terminals;
}

// One port present: its number and path, and the scanned device when it is one.
struct TPresentPort {
    uint8_t Number;
    std::string Path;
    std::optional<TSerialDevice> Device;
};

// The map's entries for devices present, and entries naming a character device (a
// pseudo-terminal), leaving out every entry of a console: a number given to the console by an
// earlier run, or by hand, must not bring it back.
std::vector<TPresentPort> PresentPorts(const std::vector<TTerminal>& terminals, TPortMap& map) {
    std::vector<TSerialDevice> devices;
    std::set<uint8_t> consoles;
    for (const TTerminal& terminal : terminals) {
        if (!terminal.Console) devices.push_back(terminal.Device);
        else if (const auto number = map.NumberOf(terminal.Device)) consoles.insert(*number);
    }
    map.Assign(devices);
    std::vector<TPresentPort> ports;
    for (const auto& [number, path] : map.Entries()) {
        if (consoles.count(number)) continue;
        const auto device = std::find_if(devices.begin(), devices.end(), [&](const auto& d) {
            return map.NumberOf(d) == number;
        });
        if (device != devices.end()) ports.push_back({number, device->Path, *device});
        else if (IsCharacterDevice(path)) ports.push_back({number, path, std::nullopt});
    }
    return ports;
}

}  // namespace

TDeviceNames TSysfsNames::NamesOf(const TSerialDevice& device) const {
    std::error_code ec;
    fs::path dir = fs::canonical(fs::path(device.SysDir) / "device", ec);
    for (int level = 0; !ec && level <= UsbAncestorLevels && dir.has_relative_path(); ++level) {
        if (fs::exists(dir / "product", ec))
            return {ReadAttribute(dir / "product"), ReadAttribute(dir / "manufacturer")};
        dir = dir.parent_path();
    }
    return {};
}

std::vector<TSerialDevice> ScanSerialDevices(const TSerialPaths& paths) {
    std::vector<TSerialDevice> devices;
    for (TTerminal& terminal : ScanTerminals(paths))
        if (!terminal.Console) devices.push_back(std::move(terminal.Device));
    return devices;
}

bool IsSerialPort(const std::string& name, const TSerialPaths& paths) {
    if (name.empty() || name.find('/') != std::string::npos) return false;
    const fs::path sysDir = fs::path(paths.SysClassTty) / name;
    return HasHardware(sysDir) && !IsConsole(sysDir, ActiveConsoles(paths));
}

void GetComPortNames(std::vector<std::string>& list, TPortMap& map, const TSerialPaths& paths) {
    list.clear();
    for (const TPresentPort& port : PresentPorts(ScanTerminals(paths), map))
        list.push_back(TPortMap::PortName(port.Number));
    std::sort(list.begin(), list.end(), CaseInsensitiveLess);
}

void GetPortDevices(std::vector<TDevice>& list, TPortMap& map, const TSerialPaths& paths,
                    const TNameSource* names) {
    list.clear();
    const TUdevNames udev;
    const TNameSource& source = names ? *names : udev;
    for (const TPresentPort& port : PresentPorts(ScanTerminals(paths), map)) {
        const TDeviceNames known = port.Device ? source.NamesOf(*port.Device) : TDeviceNames{};
        list.push_back({PortsClassGuid, FriendlyName(known, port.Path, port.Number), PortsClass});
    }
}

std::string FriendlyName(const TDeviceNames& names, const std::string& path, uint8_t number) {
    std::string text = NamesText(names);
    if (!text.empty()) text += ' ';
    return text + path + " (" + TPortMap::PortName(number) + ")";
}

std::string DeviceNameOf(const std::string& path, const TSerialPaths& paths,
                         const TNameSource* names) {
    std::error_code ec;
    const fs::path node = fs::canonical(path, ec);
    if (ec) return {};
    const TUdevNames udev;
    const TNameSource& source = names ? *names : udev;
    for (const TSerialDevice& device : ScanSerialDevices(paths))
        if (fs::canonical(device.Path, ec) == node && !ec) return NamesText(source.NamesOf(device));
    return {};
}

std::string DefaultPortPath(uint8_t number) {
    TPortMap map(nullptr);
    map.Assign(ScanSerialDevices());
    return map.PathOf(number);
}

}  // namespace kv
