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
