// Which devices a station takes: once per plug, and only those the pattern names by path, node
// or by-id link. Devices are links to pseudo-terminals in a temporary folder.
#include "link/PortArrivals.h"
#include "tests/support/FakeSerialTree.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kv;
namespace fs = std::filesystem;

namespace {

using Paths = std::vector<std::string>;

class TPortArrivalsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(FFtdi.Path.empty());
        ASSERT_FALSE(FOther.Path.empty());
        fs::create_directories(ById);
        fs::create_symlink(FFtdi.Path, Ftdi);
        fs::create_symlink(FOther.Path, Other);
        fs::create_symlink(FFtdi.Path, ById + "/usb-FTDI_FT232R_A1-if00-port0");
    }

    test::TTempDir Temp{"kv-arrivals"};
    const std::string ById = Temp.File("by-id");
    const std::string Ftdi = Temp.File("ttyUSB0");
    const std::string Other = Temp.File("ttyACM0");

private:
    test::TPty FFtdi;
    test::TPty FOther;
};

}  // namespace

TEST_F(TPortArrivalsTest, EachDeviceIsTakenOncePerPlug) {
    TPortArrivals arrivals({}, ById);
    EXPECT_EQ(arrivals.Take({{pcAdded, Ftdi}, {pcAdded, Other}}), (Paths{Ftdi, Other}));
    EXPECT_EQ(arrivals.Take({{pcAdded, Ftdi}}), Paths{}) << "still plugged in";
    EXPECT_EQ(arrivals.Take({{pcRemoved, Ftdi}}), Paths{});
    EXPECT_EQ(arrivals.Take({{pcAdded, Ftdi}}), Paths{Ftdi}) << "plugged in again";
    EXPECT_EQ(arrivals.Take({{pcRemoved, Other}, {pcAdded, Other}, {pcRemoved, Other}}), Paths{})
        << "came and went before it could be taken";
}

TEST_F(TPortArrivalsTest, ThePatternNamesDevicesByPathNodeOrByIdLink) {
    const struct {
        const char* Name;
        std::string Pattern;
        Paths Taken;
    } cases[] = {
        {.Name = "none", .Pattern = "", .Taken = {Ftdi, Other}},
        {.Name = "by-id name", .Pattern = "usb-FTDI_*", .Taken = {Ftdi}},
        {.Name = "by-id path", .Pattern = ById + "/*FT232R*", .Taken = {Ftdi}},
        {.Name = "event path", .Pattern = Temp.File("ttyACM*"), .Taken = {Other}},
        {.Name = "device node", .Pattern = "/dev/pts/*", .Taken = {Ftdi, Other}},
        {.Name = "nothing", .Pattern = "usb-Prolific*", .Taken = {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TPortArrivals arrivals(c.Pattern, ById);
        EXPECT_EQ(arrivals.Take({{pcAdded, Ftdi}, {pcAdded, Other}}), c.Taken);
    }
    EXPECT_FALSE(TPortArrivals("usb-*", ById).Matches(Temp.File("gone")));
}

TEST(PortArrivalsPattern, ShellWildcardsAsFnmatchHasThem) {
    struct TCase {
        const char* Name;
        const char* Pattern;
        const char* Path;
        bool Matches;
    };
    const TCase cases[] = {
        {.Name = "star spans slashes", .Pattern = "/dev/*0", .Path = "/dev/serial/x0", .Matches = true},
        {.Name = "star backtracks", .Pattern = "*USB*1", .Path = "/dev/ttyUSB0-USB1", .Matches = true},
        {.Name = "question mark", .Pattern = "/dev/ttyS?", .Path = "/dev/ttyS4", .Matches = true},
        {.Name = "question needs one", .Pattern = "/dev/ttyS?", .Path = "/dev/ttyS", .Matches = false},
        {.Name = "range", .Pattern = "COM[1-4]", .Path = "COM3", .Matches = true},
        {.Name = "out of range", .Pattern = "COM[1-4]", .Path = "COM5", .Matches = false},
        {.Name = "negated set", .Pattern = "COM[!12]", .Path = "COM3", .Matches = true},
        {.Name = "negated set refuses", .Pattern = "COM[^12]", .Path = "COM2", .Matches = false},
        {.Name = "bracket first in set", .Pattern = "a[]b]c", .Path = "a]c", .Matches = true},
        {.Name = "escaped star", .Pattern = "a\\*", .Path = "a*", .Matches = true},
        {.Name = "escaped star is plain", .Pattern = "a\\*", .Path = "ab", .Matches = false},
        {.Name = "unclosed bracket is plain", .Pattern = "a[b", .Path = "a[b", .Matches = true},
        {.Name = "whole text", .Pattern = "ttyUSB", .Path = "ttyUSB0", .Matches = false},
        {.Name = "trailing stars", .Pattern = "x**", .Path = "x", .Matches = true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TPortArrivals(c.Pattern, "/nonexistent-by-id").Matches(c.Path), c.Matches);
    }
}
