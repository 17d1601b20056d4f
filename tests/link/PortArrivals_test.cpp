// Which devices a station takes: once per plug, only those the pattern names by path, node or
// by-id link, only serial ones, and each device once however many paths lead to it. Devices are
// links to pseudo-terminals in a temporary folder.
#include "link/PortArrivals.h"
#include "tests/support/FakeSerialTree.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kv;
namespace fs = std::filesystem;

namespace {

using Paths = std::vector<std::string>;

// Keeps the order of the arrivals and drops those with another verdict, so an empty result can
// also mean that devices were seen and refused. Tests that care about the reason compare the
// arrivals themselves.
Paths Taken(const std::vector<TArrival>& arrivals) {
    Paths paths;
    for (const TArrival& a : arrivals)
        if (a.Verdict == avTaken) paths.push_back(a.Path);
    return paths;
}

class TPortArrivalsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a pty there is nothing to link to; a fatal failure here also keeps the test body
        // from running.
        ASSERT_FALSE(FFtdi.Path.empty());
        ASSERT_FALSE(FOther.Path.empty());
        fs::create_directories(ById);
        fs::create_symlink(FFtdi.Path, Ftdi);
        fs::create_symlink(FOther.Path, Other);
        // The by-id link leads to the same pty as ttyUSB0, which gives one device two names;
        // ttyACM0 gets none.
        fs::create_symlink(FFtdi.Path, ById + "/usb-FTDI_FT232R_A1-if00-port0");
    }

    // The paths below are built from Temp as they are initialised, so it has to stay declared
    // before them. They are just names until SetUp creates the links.
    test::TTempDir Temp{"kv-arrivals"};
    const std::string ById = Temp.File("by-id");
    const std::string Ftdi = Temp.File("ttyUSB0");
    const std::string Other = Temp.File("ttyACM0");
    test::TPty FFtdi;

private:
    test::TPty FOther;
};

}  // namespace

TEST_F(TPortArrivalsTest, EachDeviceIsTakenOncePerPlug) {
    // One object serves all the calls, as what it remembers between them is being tested; their
    // order matters.
    TPortArrivals arrivals({}, ById);
    EXPECT_EQ(Taken(arrivals.Take({{pcAdded, Ftdi}, {pcAdded, Other}})), (Paths{Ftdi, Other}));
    EXPECT_EQ(Taken(arrivals.Take({{pcAdded, Ftdi}})), Paths{}) << "still plugged in";
    EXPECT_EQ(Taken(arrivals.Take({{pcRemoved, Ftdi}})), Paths{});
    EXPECT_EQ(Taken(arrivals.Take({{pcAdded, Ftdi}})), Paths{Ftdi}) << "plugged in again";
    // The events of one batch are judged together by how they end. The link is still on disk at
    // this point, so it is the final removal that keeps the device from being taken.
    EXPECT_EQ(Taken(arrivals.Take({{pcRemoved, Other}, {pcAdded, Other}, {pcRemoved, Other}})), Paths{})
        << "came and went before it could be taken";
}

TEST_F(TPortArrivalsTest, ThePatternNamesDevicesByPathNodeOrByIdLink) {
    // A pattern may match the path from the event, the node it resolves to, or a by-id link as
    // bare name or full path. Both links resolve into /dev/pts, so that pattern takes both, while
    // the by-id ones take the device that has such a link.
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
        // A new object for each case, because a device taken in one would count as still plugged
        // in for the next.
        TPortArrivals arrivals(c.Pattern, ById);
        EXPECT_EQ(Taken(arrivals.Take({{pcAdded, Ftdi}, {pcAdded, Other}})), c.Taken);
    }
    // A path that leads nowhere has no by-id link to match, so the answer is a plain no.
    EXPECT_FALSE(TPortArrivals("usb-*", ById).Matches(Temp.File("gone")));
}

TEST_F(TPortArrivalsTest, OnlySerialDevicesAndEachDeviceOnceWhateverLeadsToIt) {
    const std::string second = ById + "/usb-FTDI_FT232R_A1-if00-port0";
    const struct {
        const char* Name;
        std::string Path;
        TArrivalVerdict Verdict;
        // Depends on the verdict: for the same device, the path it was taken under; for one that
        // is not serial, the resolved node; for a taken one, empty.
        std::string Other;
    } cases[] = {
        {.Name = "serial", .Path = Ftdi, .Verdict = avTaken, .Other = ""},
        {.Name = "a second link", .Path = second, .Verdict = avSameDevice, .Other = Ftdi},
        {.Name = "the node", .Path = FFtdi.Path, .Verdict = avSameDevice, .Other = Ftdi},
        {.Name = "null", .Path = Temp.File("null"), .Verdict = avNotSerial, .Other = "/dev/null"},
        {.Name = "zero", .Path = Temp.File("zero"), .Verdict = avNotSerial, .Other = "/dev/zero"},
        {.Name = "multiplexer", .Path = Temp.File("ptmx"), .Verdict = avNotSerial,
         .Other = fs::canonical("/dev/ptmx").string()},  // a link to pts/ptmx on some systems
        {.Name = "terminal", .Path = Temp.File("tty"), .Verdict = avNotSerial, .Other = "/dev/tty"},
        {.Name = "a file", .Path = Temp.File("file"), .Verdict = avNotSerial, .Other = Temp.File("file")},
    };
    for (const char* node : {"null", "zero", "ptmx", "tty"})
        fs::create_symlink(std::string("/dev/") + node, Temp.File(node));
    Temp.Write("file", "");
    // Shared by all rows, so their order counts: the first row takes the pty, which is what makes
    // the next two the same device.
    TPortArrivals arrivals({}, ById);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(arrivals.Take({{pcAdded, c.Path}}),
                  (std::vector<TArrival>{{.Path = c.Path, .Verdict = c.Verdict, .Other = c.Other}}));
    }
    // The second link was reported in the loop; adding it again without a removal yields no
    // arrival at all.
    EXPECT_EQ(arrivals.Take({{pcAdded, second}}), std::vector<TArrival>{}) << "told once";
    // Removing the path the device was taken under frees it. The other link, removed and added
    // again in the same batch, can then take it.
    EXPECT_EQ(arrivals.Take({{pcRemoved, Ftdi}, {pcRemoved, second}, {pcAdded, second}}),
              (std::vector<TArrival>{{.Path = second, .Verdict = avTaken, .Other = ""}}))
        << "taken under the path that is left";
    // A missing path gives no arrival, not a refusal.
    EXPECT_EQ(arrivals.Take({{pcAdded, Temp.File("gone")}}), std::vector<TArrival>{});
}

TEST(PortArrivalsPattern, ShellWildcardsAsFnmatchHasThem) {
    struct TCase {
        const char* Name;
        const char* Pattern;
        const char* Path;
        bool Matches;
    };
    // The star crosses slashes, as fnmatch does without its path flag, and a pattern must cover
    // the whole text. Both ! and ^ negate a set, and a ] right after the opening bracket belongs
    // to it: a[]b]c matches a]c and would match abc.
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
        // The by-id folder does not exist and the paths need not either, so the match has to rest
        // on the text of the path.
        EXPECT_EQ(TPortArrivals(c.Pattern, "/nonexistent-by-id").Matches(c.Path), c.Matches);
    }
}
