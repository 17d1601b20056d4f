// The port monitor's folder source on a temporary folder of links to pseudo-terminals: events
// arrive through the descriptor alone, which stays quiet while nothing happens.
#include "link/PortMonitor.h"
#include "tests/support/FakeSerialTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <poll.h>

using namespace kv;
namespace fs = std::filesystem;

namespace {

// Makes real changes in a temporary folder and compares the events that OpenFolderMonitor's
// monitor reports with exact lists. The fixture links entries to one pseudo-terminal, Collect
// waits on the monitor's descriptor and reads events, and Quiet checks that no wake-up is pending.
// After a change the expected events must be collected before Quiet is asked, or they would count
// as noise. The constant bounds the wait for one wake-up, in milliseconds, so a missing event ends
// in a failed comparison and not in a hang.
constexpr int EventWaitMs = 5000;

class TPortMonitorTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running with a link target that is empty.
    void SetUp() override { ASSERT_FALSE(FPty.Path.empty()); }

    // Blocks in poll() until count events came (one change may take several wake-ups), or
    // nothing more comes.
    static std::vector<TPortEvent> Collect(TPortMonitor& monitor, size_t count) {
        std::vector<TPortEvent> events;
        pollfd p{monitor.Handle(), POLLIN, 0};
        // Each wake-up starts the timeout afresh. One read may bring several events, so the result
        // can be longer than count; an extra event then fails the caller's comparison.
        while (events.size() < count && poll(&p, 1, EventWaitMs) == 1) {
            const auto more = monitor.ReadEvents();
            events.insert(events.end(), more.begin(), more.end());
        }
        return events;
    }
    static bool Quiet(const TPortMonitor& monitor) {
        pollfd p{monitor.Handle(), POLLIN, 0};
        // A zero timeout asks about this moment only. An error from poll gives -1 and so does not
        // pass for quiet.
        return poll(&p, 1, 0) == 0;
    }
    void Plug(const fs::path& link) const { fs::create_symlink(FPty.Path, link); }

    test::TTempDir Temp{"kv-monitor"};

private:
    test::TPty FPty;
};

}  // namespace

namespace kv {
void PrintTo(const TPortEvent& event, std::ostream* out) {
    *out << (event.Change == pcAdded ? "added " : "removed ") << event.Path;
}
}  // namespace kv

TEST_F(TPortMonitorTest, ReportsDevicesComingAndGoingAndNothingElse) {
    const fs::path dev = Temp.Path();
    Plug(dev / "ttyS0");  // there before the monitor: no news
    std::string error;
    auto monitor = OpenFolderMonitor(dev.string(), error);
    ASSERT_TRUE(monitor) << error;
    EXPECT_EQ(monitor->Source(), dev.string());
    EXPECT_TRUE(Quiet(*monitor));

    // Both are made before the link, so an event for either would come ahead of the one expected.
    std::ofstream(dev / "not-a-device") << "x";
    fs::create_directory(dev / "folder");
    Plug(dev / "ttyUSB0");
    EXPECT_EQ(Collect(*monitor, 1),
              (std::vector<TPortEvent>{{pcAdded, (dev / "ttyUSB0").string()}}));
    EXPECT_TRUE(Quiet(*monitor));

    // udev makes its links under a temporary name and renames them into place.
    Plug(dev / ".tmp-link");
    // Only the final name may be reported: an event for ".tmp-link" would break the list below.
    fs::rename(dev / ".tmp-link", dev / "ttyACM0");
    fs::remove(dev / "ttyUSB0");
    fs::remove(dev / "not-a-device");
    EXPECT_EQ(Collect(*monitor, 2), (std::vector<TPortEvent>{
                                        {pcAdded, (dev / "ttyACM0").string()},
                                        {pcRemoved, (dev / "ttyUSB0").string()}}));
    EXPECT_TRUE(Quiet(*monitor));
}

TEST_F(TPortMonitorTest, FollowsAFolderThatIsMissingVanishesAndComesBack) {
    const fs::path byId = fs::path(Temp.Path()) / "serial/by-id";
    std::string error;
    auto monitor = OpenFolderMonitor(byId.string(), error);
    ASSERT_TRUE(monitor) << error;
    const std::string adapter = (byId / "usb-FTDI-if00-port0").string();

    // The second round shows that the monitor still follows the path after the folder and its
    // parent were deleted.
    for (int plug = 0; plug < 2; ++plug) {
        SCOPED_TRACE(plug);
        fs::create_directories(byId);
        Plug(adapter);
        EXPECT_EQ(Collect(*monitor, 1), (std::vector<TPortEvent>{{pcAdded, adapter}}));
        fs::remove_all(fs::path(Temp.Path()) / "serial");  // the last adapter pulled
        EXPECT_EQ(Collect(*monitor, 1), (std::vector<TPortEvent>{{pcRemoved, adapter}}));
        EXPECT_TRUE(Quiet(*monitor));
    }
}

TEST_F(TPortMonitorTest, TheOwnersFilterChoosesTheEntries) {
    const fs::path dev = Temp.Path();
    std::string error;
    auto monitor = OpenFolderMonitor(dev.string(), error, [](const std::string& name) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        return name.rfind("ttyUSB", 0) == 0;
    });
    ASSERT_TRUE(monitor) << error;
    // This links to the same terminal as the next entry, so only the filter can keep it out.
    Plug(dev / "hidraw0");
    Plug(dev / "ttyUSB3");
    EXPECT_EQ(Collect(*monitor, 1),
              (std::vector<TPortEvent>{{pcAdded, (dev / "ttyUSB3").string()}}));
    fs::remove(dev / "hidraw0");
    fs::remove(dev / "ttyUSB3");
    EXPECT_EQ(Collect(*monitor, 1),
              (std::vector<TPortEvent>{{pcRemoved, (dev / "ttyUSB3").string()}}));
}

TEST(PortMonitor, AFolderThatCannotBeWatchedIsReported) {
    std::string error;
    EXPECT_FALSE(OpenFolderMonitor("relative/folder", error));
    EXPECT_NE(error.find("relative/folder"), std::string::npos) << error;
}
