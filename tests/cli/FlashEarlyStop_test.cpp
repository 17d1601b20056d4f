// kalvera-flash stopped before its runs begin, while it waits for the settings file's lock to
// keep the number of a port it has just found: the stop is caught there already, so the flasher
// ends as a stopped run does, with status 130, never by the signal's default action.
#include "app/engine/FirmwareFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeSerialTree.h"
#include "tests/support/FileDigest.h"
#include "tests/support/FlashProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace kv::test {
namespace {

using TArgs = std::vector<std::string>;

// The settings file lies beside the program: the flasher linked into the test's folder (copied
// where that is another file system) uses the test's own.
std::string OwnFlasher(const TTempDir& dir) {
    const std::string own = dir.File("kalvera-flash");
    std::error_code error;
    std::filesystem::create_hard_link(FlashProgram(), own, error);
    if (error) std::filesystem::copy_file(FlashProgram(), own);
    return own;
}

// The command run in a mount namespace of its own where the tree's sysfs stands for the
// system's, so the flasher's scan finds the test's adapter and nothing else; an unprivileged
// test takes a user namespace too. unshare and the shell hand their process on to the command,
// so a signal to the child reaches the flasher.
TArgs InOwnSysfs(const TFakeSerialTree& tree, const TArgs& command) {
    TArgs all = {"/usr/bin/unshare", geteuid() == 0 ? "-m" : "-rm", "/bin/sh", "-c",
                 "mount --bind \"$0\" /sys/class/tty && exec \"$@\"", tree.Paths.SysClassTty};
    all.insert(all.end(), command.begin(), command.end());
    return all;
}

// The settings file's save lock, held by the test as another program's save holds it. A save
// opens the lock file right before it waits for the lock: that open is the event the test
// waits for.
class THeldSaveLock {
public:
    explicit THeldSaveLock(const std::string& settings) {
        const std::string path = settings + ".kvlock";
        FFd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        FWatch = inotify_init1(IN_CLOEXEC);
        Held = FFd >= 0 && fcntl(FFd, F_OFD_SETLK, &whole) == 0 && FWatch >= 0 &&
               inotify_add_watch(FWatch, path.c_str(), IN_OPEN) >= 0;
    }
    ~THeldSaveLock() {
        Release();
        if (FWatch >= 0) close(FWatch);
    }
    THeldSaveLock(const THeldSaveLock&) = delete;
    THeldSaveLock& operator=(const THeldSaveLock&) = delete;

    // Another opened the lock file within ms.
    bool WaitForWaiter(int ms) const {
        pollfd watch{FWatch, POLLIN, 0};
        return poll(&watch, 1, ms) == 1;
    }
    void Release() {
        if (FFd >= 0) close(FFd);
        FFd = -1;
    }

    bool Held = false;

private:
    int FFd = -1;
    int FWatch = -1;
};

struct TEarlyStopCase {
    const char* Name;
    int Signal;
    TArgs Args;
    const char* Said;  // on standard error, or nullptr
};

// The stop comes while the save waits; the lock is let go right after it (the signal is
// pending by then, so the flasher meets it before it can take the lock): the flasher keeps the
// number and then ends because of the stop. A signal that still had its default action there
// ends the process at once.
TEST(FlashEarlyStop, AStopWhileTheSettingsWaitForTheirLockEndsWith130) {
    TFakeSerialTree tree;
    tree.AddUsb("tty", "1-1", "USB Serial", "Maker", "");  // /dev/tty: a node every system has
    TTempDir dir;
    const std::string flasher = OwnFlasher(dir);
    std::string error;
    {
        TChildProcess probe;
        ASSERT_TRUE(probe.Start(InOwnSysfs(tree, {"/bin/true"}), error)) << error;
        if (probe.Wait(10000) != 0) GTEST_SKIP() << "no mount namespace of its own here: " << probe.Err();
    }
    TPty pty;
    ASSERT_FALSE(pty.Path.empty());
    std::vector<uint8_t> data(600, 0x5a);
    const std::string file = dir.Write("image.dat", BuildImageFile(MakeFirmwareHeader(0, 1, 7), data));
    const TArgs run = {"--port", pty.Path, "--model", "19", "--file", file, "--yes", "--no-journal"};
    const TEarlyStopCase cases[] = {
        {.Name = "--list-ports, SIGTERM", .Signal = SIGTERM, .Args = {"--list-ports"}, .Said = nullptr},
        {.Name = "a run, SIGINT", .Signal = SIGINT, .Args = run, .Said = "interrupted"},
        {.Name = "a run, SIGHUP", .Signal = SIGHUP, .Args = run, .Said = "interrupted"},
    };
    const std::string settings = dir.File("kalvera-update.ini");
    for (const TEarlyStopCase& c : cases) {
        SCOPED_TRACE(c.Name);
        dir.Write("kalvera-update.ini", "");  // the adapter is new again
        THeldSaveLock lock(settings);
        ASSERT_TRUE(lock.Held);
        TArgs command = {flasher};
        command.insert(command.end(), c.Args.begin(), c.Args.end());
        TChildProcess flash;
        ASSERT_TRUE(flash.Start(InOwnSysfs(tree, command), error)) << error;
        ASSERT_TRUE(lock.WaitForWaiter(20000)) << "the flasher never waited for the lock";
        flash.Signal(c.Signal);
        lock.Release();
        EXPECT_EQ(flash.Wait(20000), 130) << flash.Err();
        EXPECT_NE(FileBytes(settings).find("COM33=/dev/tty"), std::string::npos) << FileBytes(settings);
        if (c.Said) {
            EXPECT_NE(flash.Err().find(c.Said), std::string::npos) << flash.Err();
        }
    }
}

}  // namespace
}  // namespace kv::test
