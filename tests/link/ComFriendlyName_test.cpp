// Port discovery and the port map on a fake sysfs tree built in a temporary folder.
#include "link/ComFriendlyName.h"
#include "link/PortMap.h"
#include "platform/IniFile.h"
#include "tests/support/FakeSerialTree.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kv;
using kv::test::TFakeSerialTree;
using kv::test::TPty;

namespace {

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

}  // namespace

TEST(ComFriendlyName, PortNamesSortAsTextAndLeavePlaceholdersOut) {
    TFakeSerialTree tree;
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
    TFakeSerialTree tree;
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
    // The port monitor's question, by name alone (the node is the monitor's business).
    const std::pair<const char*, bool> byName[] = {
        {"ttyS3", true}, {"ttyUSB0", true}, {"ttyS0", false}, {"ttyS1", false},
        {"ttyS9", false}, {"", false}, {"../tty/ttyS3", false},
    };
    for (const auto& [name, serial] : byName) EXPECT_EQ(IsSerialPort(name, tree.Paths), serial) << name;
}

TEST(ComFriendlyName, AnEntryNamingTheConsoleDoesNotBringItBack) {
    TFakeSerialTree tree;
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
    TFakeSerialTree tree;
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
    TFakeSerialTree tree;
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

// Two programs that read the settings before either saved: each device keeps a number of its
// own, and both numbers are in the file.
TEST(ComFriendlyName, TwoProgramsNeverGiveOneNumberToTwoDevices) {
    TFakeSerialTree tree;
    TIniFile first(tree.IniPath()), second(tree.IniPath());
    TPortMap firstMap(&first), secondMap(&second);
    firstMap.Assign({{.Name = "ttyUSB0", .Path = tree.Dev("ttyUSB0")}});
    secondMap.Assign({{.Name = "ttyUSB1", .Path = tree.Dev("ttyUSB1")}});
    EXPECT_EQ(firstMap.PathOf(33), tree.Dev("ttyUSB0"));
    EXPECT_EQ(secondMap.PathOf(33), tree.Dev("ttyUSB0")) << "learnt from the file";
    EXPECT_EQ(secondMap.PathOf(34), tree.Dev("ttyUSB1"));
    const TIniFile after(tree.IniPath());
    EXPECT_EQ(after.ReadString(TPortMap::Section, "COM33", ""), tree.Dev("ttyUSB0"));
    EXPECT_EQ(after.ReadString(TPortMap::Section, "COM34", ""), tree.Dev("ttyUSB1"));
}

TEST(ComFriendlyName, SettingsEntriesWinAndNameAPseudoTerminal) {
    TFakeSerialTree tree;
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
