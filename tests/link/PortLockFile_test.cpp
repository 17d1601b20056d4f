// The serial-port lock file shared with terminal programs: taken in the convention's format,
// honoured while its process lives, replaced only when that process has ended.
#include "link/posix/PortLockFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace kv;

namespace {

// Checks what TPortLockFile leaves on disk and whom it reports as the holder, in a temporary
// folder given to it as the lock folder. The table test sets a starting lock, calls Take and
// compares the holder, the file's bytes and its later removal. Two more tests cover two lock
// objects in one process and the way a device path becomes a file name. Expected contents come
// from HdbPid and are compared byte for byte.
std::string Content(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Pads the id with blanks to ten characters and adds a newline: 1 gives nine blanks, "1" and "\n".
// With the terminator that is 12 bytes, which fits the buffer.
std::string HdbPid(pid_t pid) {
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", int(pid));
    return text;
}

// A process id that no process has any more.
pid_t EndedPid() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    // Reaps the child. Until then it would stay a zombie, whose id still exists.
    waitpid(child, nullptr, 0);
    return child;
}

TEST(PortLockFile, TakenHonouredOrReplacedByWhatTheLockSays) {
    const pid_t ended = EndedPid();
    struct TCase {
        const char* Name;
        std::optional<std::string> Before;  // the lock found; none: no lock
        std::optional<pid_t> Holder;        // who Take reports; none: taken
    };
    const TCase cases[] = {
        {.Name = "no lock", .Before = std::nullopt, .Holder = std::nullopt},
        {.Name = "a live process", .Before = HdbPid(1), .Holder = 1},
        {.Name = "an ended process", .Before = HdbPid(ended), .Holder = std::nullopt},
        {.Name = "this process's id, left by an earlier one", .Before = HdbPid(getpid()),
         .Holder = std::nullopt},
        {.Name = "no process id", .Before = std::string("\x01\x02\x03\x04"), .Holder = 0},
        {.Name = "empty", .Before = std::string(), .Holder = 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const test::TTempDir folder("kv-lock");
        const std::string lock = folder.File("LCK..ttyUSB0");
        if (c.Before) folder.Write("LCK..ttyUSB0", *c.Before);
        {
            TPortLockFile port(folder.Path());
            const auto holder = port.Take("/dev/ttyUSB0");
            // No value means taken, while a holder with Pid 0 means that a lock stands but names
            // no process; the comparison keeps the two apart.
            EXPECT_EQ(holder ? std::optional<pid_t>(holder->Pid) : std::nullopt, c.Holder);
            if (holder) {
                EXPECT_EQ(holder->LockFile, lock);
                EXPECT_EQ(Content(lock), *c.Before) << "another's lock is never touched";
                // The lock found stays in the folder, so the removal check below must not run for
                // this case.
                continue;
            }
            EXPECT_EQ(Content(lock), HdbPid(getpid()));
        }
        // No Release was called: the destructor at the end of the inner block has to remove the
        // file.
        EXPECT_NE(access(lock.c_str(), F_OK), 0) << "released with the port";
    }
}

TEST(PortLockFile, ASecondPortOfThisProcessFindsTheNodeHeld) {
    const test::TTempDir folder("kv-lock");
    TPortLockFile first(folder.Path()), second(folder.Path());
    ASSERT_FALSE(first.Take("/dev/ttyUSB0"));
    const auto holder = second.Take("/dev/ttyUSB0");
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->Pid, getpid());
    second.Release();  // took nothing: leaves the first one's lock
    EXPECT_EQ(Content(folder.File("LCK..ttyUSB0")), HdbPid(getpid()));
    first.Release();
    EXPECT_FALSE(second.Take("/dev/ttyUSB0"));
}

TEST(PortLockFile, NamedAfterTheNodeTheLinkLeadsTo) {
    const test::TTempDir folder("kv-lock");
    const std::string link = folder.File("by-id-adapter");
    ASSERT_EQ(symlink("/dev/null", link.c_str()), 0);
    EXPECT_EQ(TPortLockFile::FileName(link), "LCK..null");
    // The slash left after "/dev/" becomes an underscore, so "pts/7" gives one flat file name.
    EXPECT_EQ(TPortLockFile::FileName("/dev/pts/7"), "LCK..pts_7");
    EXPECT_EQ(TPortLockFile::FileName("/dev/kv-no-such-port"), "LCK..kv-no-such-port");
}

}  // namespace
