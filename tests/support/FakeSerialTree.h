#pragma once
// TFakeSerialTree: a sysfs tree with tty class links, UARTs, USB adapters with their strings,
// /dev nodes and by-id links, in a temporary folder, for discovery and the port monitor.
// Nodes are empty files, or with NodeTarget set links to it (a pseudo-terminal): then they are
// character devices as the port monitor wants them. TPty: a pseudo-terminal open for a test's
// life.

#include "link/ComFriendlyName.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnlockedPty.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace kv::test {

class TFakeSerialTree {
public:
    TFakeSerialTree() {
        FRoot = FTemp.Path();
        Paths.SysClassTty = (FRoot / "sys/class/tty").string();
        Paths.Dev = (FRoot / "dev").string();
        Paths.ById = (FRoot / "dev/serial/by-id").string();
        std::filesystem::create_directories(Paths.SysClassTty);
        std::filesystem::create_directories(Paths.ById);
    }

    // An on-board UART; type 0 is a placeholder slot without hardware.
    void AddUart(const std::string& name, const std::string& type) {
        const Path dev = FRoot / "sys/devices/platform/serial8250" / name;
        const Path tty = dev / "tty" / name;
        std::filesystem::create_directories(tty);
        Write(tty / "type", type + "\n");
        std::filesystem::create_directory_symlink(dev, tty / "device");
        Link(name, tty);
    }

    // A USB adapter port under the USB device that carries the product strings. As the kernel
    // does it: sysfs first, the node last.
    void AddUsb(const std::string& name, const std::string& usbDevice, const std::string& product,
                const std::string& maker, const std::string& byId) {
        const Path usb = FRoot / "sys/devices/pci0000:00/usb1" / usbDevice;
        const Path port = usb / (usbDevice + ":1.0") / name;
        const Path tty = port / "tty" / name;
        std::filesystem::create_directories(tty);
        Write(usb / "product", product + "\n");
        Write(usb / "manufacturer", maker + "\n");
        std::filesystem::create_directory_symlink(port, tty / "device");
        if (!byId.empty()) std::filesystem::create_symlink("../../" + name, Path(Paths.ById) / byId);
        Link(name, tty);
    }

    // A virtual console: a tty without a device.
    void AddVirtual(const std::string& name) {
        const Path tty = FRoot / "sys/devices/virtual/tty" / name;
        std::filesystem::create_directories(tty);
        Link(name, tty);
    }

    // The kernel's consoles as console/active lists them; a UART's own console attribute.
    void SetActiveConsoles(const std::string& names) {
        std::filesystem::create_directories(Path(Paths.SysClassTty) / "console");
        Write(Path(Paths.SysClassTty) / "console/active", names + "\n");
    }
    void MarkConsole(const std::string& name) {
        Write(Path(Paths.SysClassTty) / name / "console", "Y\n");
    }

    void RemoveNode(const std::string& name) { std::filesystem::remove(Dev(name)); }
    // The node becomes a character device the test can open: a link to a pseudo-terminal.
    void NodeToPty(const std::string& name, const std::string& pty) {
        RemoveNode(name);
        std::filesystem::create_symlink(pty, Dev(name));
    }

    // As the kernel does it: the node goes first.
    void Unplug(const std::string& name, const std::string& byId) {
        RemoveNode(name);
        if (!byId.empty()) std::filesystem::remove(Path(Paths.ById) / byId);
        std::filesystem::remove(Path(Paths.SysClassTty) / name);
    }

    std::string Dev(const std::string& name) const { return Paths.Dev + "/" + name; }
    std::string IniPath() const { return (FRoot / "kalvera.ini").string(); }

    TSerialPaths Paths;
    std::string NodeTarget;

private:
    using Path = std::filesystem::path;
    static void Write(const Path& file, const std::string& text) { std::ofstream(file) << text; }
    void Link(const std::string& name, const Path& tty) {
        std::filesystem::create_directory_symlink(tty, Path(Paths.SysClassTty) / name);
        if (NodeTarget.empty()) std::ofstream{Dev(name)};
        else std::filesystem::create_symlink(NodeTarget, Dev(name));
    }

    TTempDir FTemp{"kv-sysfs"};
    Path FRoot;
};

class TPty {
public:
    TPty() : FMaster(OpenUnlockedPty(O_RDWR | O_NOCTTY, Path)) {}
    ~TPty() {
        if (FMaster >= 0) close(FMaster);
    }
    TPty(const TPty&) = delete;
    TPty& operator=(const TPty&) = delete;

    std::string Path;  // the slave; empty when none could be made

private:
    int FMaster;
};

}  // namespace kv::test
