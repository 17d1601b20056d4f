// Port discovery and the port map on a fake sysfs tree built in a temporary folder.
#include "link/ComFriendlyName.h"
#include "link/PortMap.h"
#include "platform/IniFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace kv;
namespace fs = std::filesystem;

namespace {

// A sysfs tree with tty class links, USB devices with their strings, /dev nodes and by-id links.
class TFakeTree {
public:
    TFakeTree() {
        FRoot = FTemp.Path();
        Paths.SysClassTty = (FRoot / "sys/class/tty").string();
        Paths.Dev = (FRoot / "dev").string();
        Paths.ById = (FRoot / "dev/serial/by-id").string();
        fs::create_directories(Paths.SysClassTty);
        fs::create_directories(Paths.ById);
    }

    // An on-board UART; type 0 is a placeholder slot without hardware.
    void AddUart(const std::string& name, const std::string& type) {
        const fs::path dev = FRoot / "sys/devices/platform/serial8250" / name;
        const fs::path tty = dev / "tty" / name;
        fs::create_directories(tty);
        Write(tty / "type", type + "\n");
        fs::create_directory_symlink(dev, tty / "device");
        Link(name, tty);
    }

    // A USB adapter port under the USB device that carries the product strings.
    void AddUsb(const std::string& name, const std::string& usbDevice, const std::string& product,
                const std::string& maker, const std::string& byId) {
        const fs::path usb = FRoot / "sys/devices/pci0000:00/usb1" / usbDevice;
        const fs::path port = usb / (usbDevice + ":1.0") / name;
        const fs::path tty = port / "tty" / name;
        fs::create_directories(tty);
        Write(usb / "product", product + "\n");
        Write(usb / "manufacturer", maker + "\n");
        fs::create_directory_symlink(port, tty / "device");
        Link(name, tty);
        if (!byId.empty()) fs::create_symlink("../../" + name, fs::path(Paths.ById) / byId);
    }

    // A virtual console: a tty without a device.
    void AddVirtual(const std::string& name) {
        const fs::path tty = FRoot / "sys/devices/virtual/tty" / name;
        fs::create_directories(tty);
        Link(name, tty);
    }

    // The kernel's consoles as console/active lists them; a UART's own console attribute.
    void SetActiveConsoles(const std::string& names) {
        fs::create_directories(fs::path(Paths.SysClassTty) / "console");
        Write(fs::path(Paths.SysClassTty) / "console/active", names + "\n");
    }
    void MarkConsole(const std::string& name) {
        Write(fs::path(Paths.SysClassTty) / name / "console", "Y\n");
    }
    void RemoveNode(const std::string& name) { fs::remove(Dev(name)); }
    // The node becomes a character device the test can open: a link to a pseudo-terminal.
    void NodeToPty(const std::string& name, const std::string& pty) {
        RemoveNode(name);
        fs::create_symlink(pty, Dev(name));
    }

    void Unplug(const std::string& name, const std::string& byId) {
        fs::remove(fs::path(Paths.SysClassTty) / name);
        if (!byId.empty()) fs::remove(fs::path(Paths.ById) / byId);
    }

    std::string Dev(const std::string& name) const { return Paths.Dev + "/" + name; }
    std::string IniPath() const { return (FRoot / "kalvera.ini").string(); }

    TSerialPaths Paths;

private:
    static void Write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }
    void Link(const std::string& name, const fs::path& tty) {
        fs::create_directory_symlink(tty, fs::path(Paths.SysClassTty) / name);
        std::ofstream(fs::path(Paths.Dev) / name);
    }
    kv::test::TTempDir FTemp{"kv-sysfs"};
    fs::path FRoot;
};

std::vector<std::string> FriendlyNames(TPortMap& map, const TSerialPaths& paths) {
    std::vector<TDevice> devices;
    const TSysfsNames names;
    GetPortDevices(devices, map, paths, &names);
    std::vector<std::string> result;
    for (const TDevice& d : devices) {
        EXPECT_EQ(d.SetupClass, "Ports");
        result.push_back(d.FriendlyName);
    }
    return result;
}

const std::string FtdiId = "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0";

// A pseudo-terminal's slave, open for the test's life.
class TPty {
public:
    TPty() : FMaster(posix_openpt(O_RDWR | O_NOCTTY)) {
        if (FMaster >= 0 && grantpt(FMaster) == 0 && unlockpt(FMaster) == 0) Path = ptsname(FMaster);
    }
    ~TPty() {
        if (FMaster >= 0) close(FMaster);
    }
    std::string Path;

private:
    int FMaster;
};

}  // namespace

TEST(ComFriendlyName, PortNamesSortAsTextAndLeavePlaceholdersOut) {
    TFakeTree tree;
    tree.AddUart("ttyS0", "4");
    tree.AddUart("ttyS1", "4");
    tree.AddUart("ttyS2", "0");  // no UART behind it
    tree.AddUart("ttyS9", "4");
    tree.AddVirtual("tty0");
    tree.AddUsb("ttyUSB0", "1-1", "FT232R USB UART", "FTDI", FtdiId);
    TPortMap map(nullptr);
    std::vector<std::string> names{"stale"};
    GetComPortNames(names, map, tree.Paths);
    EXPECT_EQ(names, (std::vector<std::string>{"COM1", "COM10", "COM2", "COM33"}));
}

TEST(ComFriendlyName, ConsolesAndPortsWithoutANodeAreLeftOut) {
    TFakeTree tree;
    tree.AddUart("ttyS0", "4");
    tree.AddUart("ttyS1", "4");
    tree.AddUart("ttyS3", "4");
    tree.AddUsb("ttyUSB0", "1-1", "FT232R USB UART", "FTDI", FtdiId);
    tree.AddUsb("ttyUSB1", "1-2", "CP2102 USB to UART Bridge", "Silicon Labs", "");
    tree.SetActiveConsoles("tty0 ttyS0");
    tree.MarkConsole("ttyS1");  // a console the active list does not name
    tree.RemoveNode("ttyUSB0");
    TPortMap map(nullptr);
    std::vector<std::string> names;
    GetComPortNames(names, map, tree.Paths);
    EXPECT_EQ(names, (std::vector<std::string>{"COM33", "COM4"}));
    EXPECT_EQ(FriendlyNames(map, tree.Paths),
              (std::vector<std::string>{tree.Dev("ttyS3") + " (COM4)",
                                        "CP2102 USB to UART Bridge (Silicon Labs) " +
                                            tree.Dev("ttyUSB1") + " (COM33)"}));
    EXPECT_EQ(ScanSerialDevices(tree.Paths).size(), 2u);
}

TEST(ComFriendlyName, AnEntryNamingTheConsoleDoesNotBringItBack) {
    TFakeTree tree;
    tree.AddUart("ttyS0", "4");
    TPty pty;
    ASSERT_FALSE(pty.Path.empty());
    tree.NodeToPty("ttyS0", pty.Path);  // a real character device behind the console's node
    {
        // Numbered by an earlier run, before it was the console.
        TIniFile ini(tree.IniPath());
        ASSERT_TRUE(ini.WriteString("ПОРТЫ", "COM1", tree.Dev("ttyS0")));
    }
    tree.SetActiveConsoles("ttyS0");
    TIniFile ini(tree.IniPath());
    TPortMap map(&ini);
    std::vector<std::string> names{"stale"};
    GetComPortNames(names, map, tree.Paths);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(FriendlyNames(map, tree.Paths).empty());
}

TEST(ComFriendlyName, FriendlyNamesCarryModelPathAndPortNumber) {
    TFakeTree tree;
    tree.AddUart("ttyS0", "4");
    tree.AddUsb("ttyUSB0", "1-1", "FT232R USB UART", "FTDI", FtdiId);
    tree.AddUsb("ttyACM0", "1-2", "Kalvera Programmer", "", "");
    TPortMap map(nullptr);
    EXPECT_EQ(FriendlyNames(map, tree.Paths),
              (std::vector<std::string>{
                  tree.Dev("ttyS0") + " (COM1)",
                  "Kalvera Programmer " + tree.Dev("ttyACM0") + " (COM33)",
                  "FT232R USB UART (FTDI) " + tree.Dev("ttyUSB0") + " (COM34)"}));
    // The adapter is entered under its stable name.
    EXPECT_EQ(map.PathOf(34), tree.Paths.ById + "/" + FtdiId);
}

TEST(ComFriendlyName, MapKeepsTheNumberOfAnAdapterAcrossARePlug) {
    TFakeTree tree;
    tree.AddUsb("ttyUSB0", "1-1", "FT232R USB UART", "FTDI", FtdiId);
    {
        TIniFile ini(tree.IniPath());
        TPortMap map(&ini);
        std::vector<std::string> names;
        GetComPortNames(names, map, tree.Paths);
        EXPECT_EQ(names, std::vector<std::string>{"COM33"});
        EXPECT_TRUE(map.WriteError().empty()) << map.WriteError();
    }
    // Pulled, another adapter plugged first, then the first one comes back as ttyUSB1.
    tree.Unplug("ttyUSB0", FtdiId);
    tree.AddUsb("ttyUSB0", "1-2", "CP2102 USB to UART Bridge", "Silicon Labs", "usb-SL-if00");
    tree.AddUsb("ttyUSB1", "1-1", "FT232R USB UART", "FTDI", FtdiId);
    TIniFile ini(tree.IniPath());
    TPortMap map(&ini);
    const auto names = FriendlyNames(map, tree.Paths);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "FT232R USB UART (FTDI) " + tree.Dev("ttyUSB1") + " (COM33)");
    EXPECT_EQ(names[1], "CP2102 USB to UART Bridge (Silicon Labs) " + tree.Dev("ttyUSB0") + " (COM34)");
}

TEST(ComFriendlyName, SettingsEntriesWinAndNameAPseudoTerminal) {
    TFakeTree tree;
    tree.AddUart("ttyS0", "4");
    const TPty terminal;
    ASSERT_FALSE(terminal.Path.empty());
    const std::string& pty = terminal.Path;
    {
        TIniFile ini(tree.IniPath());
        ASSERT_TRUE(ini.WriteString("ПОРТЫ", "COM5", tree.Dev("ttyS0")));
        ASSERT_TRUE(ini.WriteString("ПОРТЫ", "COM40", pty));
        ASSERT_TRUE(ini.WriteString("ПОРТЫ", "COM41", "/dev/kv-gone"));  // not present: not listed
    }
    TIniFile ini(tree.IniPath());
    TPortMap map(&ini);
    EXPECT_EQ(FriendlyNames(map, tree.Paths),
              (std::vector<std::string>{tree.Dev("ttyS0") + " (COM5)", pty + " (COM40)"}));
    EXPECT_EQ(map.PathOf(40), pty);
    EXPECT_EQ(map.PathOf(1), "");  // ttyS0 already has its number
}

TEST(ComFriendlyName, PortNameNumbers) {
    const std::pair<std::string, int> cases[] = {
        {"COM1", 1}, {"com12", 12}, {"COM255", 255}, {"COM0", 0},
        {"COM256", 0}, {"COM", 0}, {"COMX", 0}, {"COM3 ", 0}, {"LPT1", 0},
    };
    for (const auto& [name, number] : cases)
        EXPECT_EQ(TPortMap::PortNumber(name).value_or(0), number) << name;
    EXPECT_EQ(TPortMap::PortName(12), "COM12");
}
