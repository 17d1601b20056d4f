// The name of the adapter behind a port, as the update journal records it, on a fake sysfs tree:
// the same name whichever path leads to the device, none where the database has none.
#include "link/ComFriendlyName.h"
#include "tests/support/FakeSerialTree.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kv::test {
namespace {

TEST(AdapterName, AnyPathToTheDeviceGivesItsDatabaseNameAndNoneHasNone) {
    TFakeSerialTree tree;
    tree.AddUart("ttyS0", "4");
    tree.AddUsb("ttyUSB0", "1-1", "FT232R USB UART", "FTDI", "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");
    tree.AddUsb("ttyACM0", "1-2", "Kalvera Programmer", "", "");
    // A station's watched folder holds links of its own.
    TTempDir watched;
    std::filesystem::create_symlink(tree.Dev("ttyUSB0"), watched.File("plug-1"));
    TPty pty;
    ASSERT_FALSE(pty.Path.empty());
    const std::pair<std::string, std::string> cases[] = {
        {tree.Dev("ttyUSB0"), "FT232R USB UART (FTDI)"},
        {tree.Paths.ById + "/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0", "FT232R USB UART (FTDI)"},
        {watched.File("plug-1"), "FT232R USB UART (FTDI)"},
        {tree.Dev("ttyACM0"), "Kalvera Programmer"},
        {tree.Dev("ttyS0"), ""},  // an on-board UART: no name in the database
        {pty.Path, ""},  // no device at all
        {tree.Dev("ttyUSB9"), ""},  // gone
    };
    const TSysfsNames names;
    for (const auto& [path, name] : cases) EXPECT_EQ(DeviceNameOf(path, tree.Paths, &names), name) << path;
}

}  // namespace
}  // namespace kv::test
