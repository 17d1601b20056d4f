// What a path leads to: serial or not by the kernel's class of the device (or, without that
// table, by its number), and one identity for every path to one device.
#include "link/DeviceNode.h"
#include "tests/support/FakeSerialTree.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kv {
namespace {

namespace fs = std::filesystem;

// Each path is inspected three times: against the system's own table, against the fake one built
// here and against a folder that does not exist. The last forces the decision by device number.
TEST(DeviceNode, SerialByTheKernelsClassOfTheDeviceOrByItsNumberWithoutSysfs) {
    test::TTempDir temp;
    test::TPty pty;
    ASSERT_FALSE(pty.Path.empty());
    // A table that puts /dev/null (1:3) among the terminals: the class is what decides.
    const std::string table = temp.File("char");
    fs::create_directories(table + "/1:3");
    // Nothing creates the link's target, so it dangles; the class has to come from where the link
    // points, not from opening it.
    fs::create_symlink("../../class/tty", table + "/1:3/subsystem");
    const std::string file = temp.Write("file", "");

    const struct {
        const char* Name;
        std::string Path;
        // Null is the one row whose columns differ: the fake entry 1:3 makes it serial, while its
        // number does not. The pty has no entry in the fake table and must still be serial there,
        // so a missing entry has to fall back to the number.
        TNodeKind System, Table, NoSysfs;
    } cases[] = {
        {.Name = "pty slave", .Path = pty.Path, .System = nkSerial, .Table = nkSerial, .NoSysfs = nkSerial},
        {.Name = "null", .Path = "/dev/null", .System = nkNotSerial, .Table = nkSerial, .NoSysfs = nkNotSerial},
        {.Name = "zero", .Path = "/dev/zero", .System = nkNotSerial, .Table = nkNotSerial, .NoSysfs = nkNotSerial},
        {.Name = "multiplexer", .Path = "/dev/ptmx", .System = nkNotSerial, .Table = nkNotSerial, .NoSysfs = nkNotSerial},
        {.Name = "own terminal", .Path = "/dev/tty", .System = nkNotSerial, .Table = nkNotSerial, .NoSysfs = nkNotSerial},
        {.Name = "file", .Path = file, .System = nkNotSerial, .Table = nkNotSerial, .NoSysfs = nkNotSerial},
        {.Name = "missing", .Path = temp.File("gone"), .System = nkMissing, .Table = nkMissing, .NoSysfs = nkMissing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(InspectNode(c.Path).Kind, c.System);
        EXPECT_EQ(InspectNode(c.Path, table).Kind, c.Table);
        EXPECT_EQ(InspectNode(c.Path, temp.File("no-sysfs")).Kind, c.NoSysfs);
    }
}

TEST(DeviceNode, EveryPathToOneDeviceHasOneIdentity) {
    test::TTempDir temp;
    // Both ptys stay open together, so their slave nodes are distinct and the inequality below
    // means something.
    test::TPty a, b;
    fs::create_symlink(a.Path, temp.File("link"));
    // The chain link-to-link, link, slave node must be followed to its end; stopping at the first
    // link would give another identity.
    fs::create_symlink(temp.File("link"), temp.File("link-to-link"));
    EXPECT_EQ(InspectNode(temp.File("link")).Id, InspectNode(a.Path).Id);
    EXPECT_EQ(InspectNode(temp.File("link-to-link")).Id, InspectNode(a.Path).Id);
    EXPECT_FALSE(InspectNode(b.Path).Id == InspectNode(a.Path).Id);
    // An ordinary file is not serial, yet it needs a stable identity through its links as well.
    const std::string file = temp.Write("file", "");
    fs::create_symlink(file, temp.File("file-link"));
    EXPECT_EQ(InspectNode(temp.File("file-link")).Id, InspectNode(file).Id);
}

}  // namespace
}  // namespace kv
