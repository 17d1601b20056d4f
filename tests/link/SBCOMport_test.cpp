// The real port component on pseudo-terminals, in real time, driven by the Qt pump: the port's
// contract (support/SerialPortContract.h) and what only a terminal device shows. The test holds
// the pty master (the "device"); the component opens the slave as COM5.
#include "link/SBCOMport.h"
#include "link/posix/SBCOMportRate.h"
#include "link/SBCOMportTexts.h"
#include "link/SBCOMportThread.h"
#include "link/posix/KernelConsole.h"
#include "link/posix/PortLockFile.h"
#include "platform/VirtualPump.h"
#include "platform/qt/QtPump.h"
#include "support/SerialPortContract.h"
#include "support/OtherUser.h"
#include "support/TempDir.h"
#include "support/UnlockedPty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <chrono>
#include <functional>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <optional>
#include <poll.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <string>
#include <thread>
#include <utility>
#include <unistd.h>
#include <vector>

using namespace kv;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

class TPty {
public:
    TPty() { FMaster = test::OpenUnlockedPty(O_RDWR | O_NOCTTY | O_NONBLOCK, FSlave); }
    ~TPty() { CloseMaster(); }
    const std::string& SlavePath() const { return FSlave; }
    int Master() const { return FMaster; }
    void Send(const std::string& bytes) const {
        ASSERT_EQ(write(FMaster, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    std::string Received() const {
        char buffer[256];
        const ssize_t n = read(FMaster, buffer, sizeof buffer);
        return n > 0 ? std::string(buffer, size_t(n)) : std::string();
    }
    void CloseMaster() {
        if (FMaster >= 0) close(FMaster);
        FMaster = -1;
    }

private:
    int FMaster = -1;
    std::string FSlave;
};

// The device end of the port's contract: a fresh pty for every test.
struct TPtyRig {
    static constexpr bool ModemLines = false;  // a pty has none
    static constexpr bool LineChangesWhileOpen = true;

    TPtyRig() { Renew(); }
    std::string PortPath() const { return Pty->SlavePath(); }
    void Renew() { Pty = std::make_unique<TPty>(); }
    void Send(const std::string& bytes) { Pty->Send(bytes); }
    std::string Received() { return Pty->Received(); }
    void Vanish() { Pty->CloseMaster(); }
    std::optional<uint32_t> LineRate() { return ArbitraryRate(Pty->Master()); }
    void SetLineRate(uint32_t bits) { SetArbitraryRate(Pty->Master(), bits); }

    static std::vector<TOpenFailure> OpenFailures() {
        return {
            {.Name = "no such node", .Path = "/dev/kv-no-such-port",
             .Text = port_texts::Missing("/dev/kv-no-such-port")},
            {.Name = "not a terminal", .Path = "/dev/null", .Text = port_texts::BadHandle},
        };
    }

    std::unique_ptr<TPty> Pty;
    test::THandOverWatch<TQtPump> Pump;
};

using TRigs = ::testing::Types<TPtyRig>;
INSTANTIATE_TYPED_TEST_SUITE_P(Pty, SerialPortContract, TRigs);

// What only a terminal device shows, on the contract's fixture.
class SBCOMport : public SerialPortContract<TPtyRig> {
protected:
    TPty& Pty = *Rig.Pty;
    TQtPump& Pump = Rig.Pump;
};

TEST_F(SBCOMport, SecondOpenOfTheSameDeviceIsBusy) {
    Port.Open();
    ASSERT_TRUE(Port.IsOpen());
    TSBCOMPort other(Pump);
    std::vector<std::string> otherErrors;
    other.OnError = [&](TSerialPort&, const TPortError& e) { otherErrors.push_back(e.Text); };
    other.DevicePathResolver = [this](uint8_t) { return Pty.SlavePath(); };
    other.SetDeviceNumber(1);
    other.Open();
    EXPECT_FALSE(other.IsOpen());
    EXPECT_EQ(otherErrors, std::vector<std::string>{port_texts::Busy(
                               Pty.SlavePath(), ReadFile("/proc/self/comm"), getpid())});
}

// Runs an open of path in a child that has dropped root's rights (tests may run as root, which
// passes every permission check) and returns the error text it got, or "opened".
std::string OpenAsNobody(const std::string& path) {
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        if (getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        TVirtualPump pump;  // the open fails before any thread would need a real pump
        TSBCOMPort port(pump);
        std::string result = "opened";
        port.OnError = [&](TSerialPort&, const TPortError& e) { result = e.Text; };
        port.DevicePathResolver = [&](uint8_t) { return path; };
        port.SetDeviceNumber(1);
        port.Open();
        [[maybe_unused]] ssize_t n = write(out[1], result.data(), result.size());
        _exit(0);
    }
    close(out[1]);
    std::string result;
    char buffer[512];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) result.append(buffer, size_t(n));
    close(out[0]);
    waitpid(child, nullptr, 0);
    return result;
}

std::string GroupOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    const group* g = getgrgid(st.st_gid);
    return g ? g->gr_name : std::to_string(st.st_gid);
}

gid_t GroupId(const char* name) {
    const group* g = getgrnam(name);
    return g ? g->gr_gid : gid_t(-1);
}

TEST(SBCOMportAccess, DeniedOpenNamesTheNodeItsGroupAndTheRemedy) {
    TPty pty;
    const std::string& path = pty.SlavePath();
    struct TCase {
        const char* Name;
        mode_t Mode;
        gid_t Group;  // -1: the node's own
        std::function<std::string(const std::string& group)> Text;
    };
    const TCase cases[] = {
        {.Name = "closed to its group too", .Mode = 0, .Group = gid_t(-1),
         .Text = [&](const std::string& g) { return port_texts::AccessClosed(path, g); }},
        // From here on the test changes the node's group, and needs a user outside it.
        {.Name = "open to a group the user may join", .Mode = 0660, .Group = 20,
         .Text = [&](const std::string& g) { return port_texts::AccessDenied(path, g, "nobody"); }},
        // Joining the superuser's group is no remedy to give: the administrator decides.
        {.Name = "open to the superuser's group", .Mode = 0660, .Group = 0,
         .Text = [&](const std::string& g) { return port_texts::AccessAdminOnly(path, g); }},
        // Nor is the group of every terminal, or of the disks.
        {.Name = "open to the terminals' group", .Mode = 0660, .Group = GroupId("tty"),
         .Text = [&](const std::string& g) { return port_texts::AccessAdminOnly(path, g); }},
        {.Name = "open to the disks' group", .Mode = 0660, .Group = GroupId("disk"),
         .Text = [&](const std::string& g) { return port_texts::AccessAdminOnly(path, g); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Group != gid_t(-1) && getuid() != 0) GTEST_SKIP() << "needs root to change the group";
        ASSERT_EQ(chown(path.c_str(), uid_t(-1), c.Group), 0);
        ASSERT_EQ(chmod(path.c_str(), c.Mode), 0);
        EXPECT_EQ(OpenAsNobody(path), c.Text(GroupOf(path)));
    }
    EXPECT_NE(port_texts::AccessDenied(path, "dialout", "nobody").find("sudo usermod -aG dialout nobody"),
              std::string::npos);
}

// The port on path as COM1, keeping what it reports.
struct TBusyProbe {
    TBusyProbe(TMessagePump& pump, const std::string& path) : Port(pump) {
        Port.OnError = [this](TSerialPort&, const TPortError& e) { Errors.push_back(e); };
        Port.DevicePathResolver = [path](uint8_t) { return path; };
        Port.SetDeviceNumber(1);
    }
    // Opens; the port must stay closed with one busy report of text.
    void ExpectBusy(const std::string& text) {
        Port.Open();
        EXPECT_FALSE(Port.IsOpen());
        ASSERT_EQ(Errors.size(), 1u);
        EXPECT_EQ(Errors[0].Code, deBusy);
        EXPECT_EQ(Errors[0].Text, text);
    }
    TSBCOMPort Port;
    std::vector<TPortError> Errors;
};

// The kernel's console is never opened, by its node or by a link to it, whether the active
// consoles' file names it or its own console attribute says so: one report says why, and the
// line stays as it was. The test's console is a pseudo-terminal its own tty class tree names.
TEST(SBCOMportConsole, TheKernelsConsoleIsNeverOpened) {
    TPty pty;
    struct stat node {};
    ASSERT_EQ(stat(pty.SlavePath().c_str(), &node), 0);
    kv::test::TTempDir dir;
    const std::string link = dir.Path() + "/console-link";
    ASSERT_EQ(symlink(pty.SlavePath().c_str(), link.c_str()), 0);
    std::filesystem::create_directories(dir.Path() + "/tty/ttyS9");
    std::filesystem::create_directories(dir.Path() + "/tty/console");
    dir.Write("tty/ttyS9/dev", std::to_string(major(node.st_rdev)) + ":" + std::to_string(minor(node.st_rdev)) + "\n");
    SetTtyClassFolder(dir.Path() + "/tty");
    struct TCase {
        const char* Name;
        const char* Active;     // the active consoles' file
        const char* Attribute;  // ttyS9's console attribute
        bool Console;
    };
    const TCase cases[] = {
        {"another console", "tty0\n", "N\n", false},
        {"named active", "tty0 ttyS9\n", "N\n", true},
        {"its console attribute", "", "Y\n", true},
    };
    for (const TCase& c : cases) {
        dir.Write("tty/console/active", c.Active);
        dir.Write("tty/ttyS9/console", c.Attribute);
        for (const std::string& path : {pty.SlavePath(), link}) {
            SCOPED_TRACE(std::string(c.Name) + ", " + path);
            TVirtualPump pump;
            TBusyProbe probe(pump, path);
            termios before{};
            ASSERT_EQ(tcgetattr(pty.Master(), &before), 0);
            probe.Port.Open();
            EXPECT_EQ(probe.Port.IsOpen(), !c.Console);
            if (!c.Console) {
                probe.Port.Close();
                continue;
            }
            ASSERT_EQ(probe.Errors.size(), 1u);
            EXPECT_EQ(probe.Errors[0].Code, deConsole);
            EXPECT_EQ(probe.Errors[0].Text, port_texts::Console(path));
            termios after{};
            ASSERT_EQ(tcgetattr(pty.Master(), &after), 0);
            EXPECT_EQ(after.c_cflag, before.c_cflag) << "the line was not touched";
            EXPECT_EQ(pty.Received(), "");
        }
    }
    SetTtyClassFolder("/sys/class/tty");
}

// A stale lock file in a sticky folder (as /run/lock is) that belongs to another user: the
// unprivileged user may not remove it, so the text names who can; its own lock file it may.
TEST(SBCOMportBusy, ALockFileTheUserMayNotRemoveNamesWhoCan) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give the lock files to other users";
    kv::test::TTempDir dir;
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    const std::string folder = dir.Path() + "/lock";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
    const std::string others = dir.Write("lock/LCK..ttyS7", "      4242\n");
    const std::string own = dir.Write("lock/LCK..ttyS8", "      4243\n");
    ASSERT_EQ(chown(others.c_str(), 65533, 65533), 0);
    ASSERT_EQ(chown(own.c_str(), 65534, 65534), 0);
    const std::string port = "/dev/ttyS7";
    const int held = kv::test::RunAsOtherUser([&] {
        const bool othersNamed = OpenFailureText(deBusy, port, {0, {}, others}) ==
                                 port_texts::BusyLockFileOfOther(port, others, "65533");
        const bool ownPlain = OpenFailureText(deBusy, port, {0, {}, own}) == port_texts::BusyLockFile(port, own);
        return othersNamed && ownPlain ? 0 : 1;
    });
    EXPECT_EQ(held, 0);
    // The superuser may remove any: the plain advice.
    EXPECT_EQ(OpenFailureText(deBusy, port, {0, {}, others}), port_texts::BusyLockFile(port, others));
}

TEST(SBCOMportBusy, AHolderInAnotherProcessIsNamed) {
    TPty pty;
    const std::string& path = pty.SlavePath();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        prctl(PR_SET_NAME, "kv-holder");
        const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0 || flock(fd, LOCK_EX) != 0 || ioctl(fd, TIOCEXCL) != 0) _exit(1);
        [[maybe_unused]] ssize_t n = write(ready[1], "!", 1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);

    TVirtualPump pump;
    TBusyProbe probe(pump, path);
    probe.ExpectBusy(port_texts::Busy(path, "kv-holder", holder));
    // Without the rights to look into the holder's /proc entries, it cannot be told.
    chmod(path.c_str(), 0666);
    EXPECT_EQ(OpenAsNobody(path), getuid() == 0 ? port_texts::BusyUnknown(path)
                                                : port_texts::Busy(path, "kv-holder", holder));
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
}

// Another program holds the node in one of the ways terminal programs do; as the superuser,
// exclusive mode does not stop an open, so each must be seen on its own. The holder reports
// whether its exclusive flag was still set after our attempt.
TEST(SBCOMportBusy, EveryWayOfHoldingIsSeenAndTheHoldersFlagIsLeftAlone) {
    if (TPortLockFile::SystemLockFolder().empty()) GTEST_SKIP() << "no lock folder";
    struct TCase {
        const char* Name;
        bool Opened, Exclusive, LockFile;
    };
    const TCase cases[] = {
        {.Name = "exclusive mode", .Opened = true, .Exclusive = true, .LockFile = false},
        {.Name = "merely open", .Opened = true, .Exclusive = false, .LockFile = false},
        {.Name = "lock file of a live process", .Opened = false, .Exclusive = false, .LockFile = true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPty pty;
        const std::string& path = pty.SlavePath();
        int ready[2], go[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(go), 0);
        const pid_t holder = fork();
        if (holder == 0) {
            prctl(PR_SET_NAME, "kv-holder");
            TPortLockFile lock;
            const int fd = c.Opened ? open(path.c_str(), O_RDWR | O_NOCTTY) : -1;
            if ((c.Opened && fd < 0) || (c.Exclusive && ioctl(fd, TIOCEXCL) != 0) ||
                (c.LockFile && lock.Take(path)))
                _exit(9);
            [[maybe_unused]] ssize_t n = write(ready[1], "!", 1);
            char byte;
            n = read(go[0], &byte, 1);
            int exclusive = 0;
            if (fd >= 0) ioctl(fd, TIOCGEXCL, &exclusive);
            lock.Release();
            _exit(exclusive);
        }
        close(ready[1]);
        close(go[0]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);

        TQtPump pump;
        TBusyProbe probe(pump, path);
        probe.ExpectBusy(port_texts::Busy(path, "kv-holder", holder));

        ASSERT_EQ(write(go[1], "!", 1), 1);
        close(go[1]);
        int status = 0;
        waitpid(holder, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.Exclusive ? 1 : 0) << "the holder's exclusive flag";
        // Nothing of the failed attempt is left behind (a pseudo-terminal keeps exclusive mode
        // after its holder has gone, while its master stays open: that one stays held).
        if (c.Exclusive) continue;
        probe.Port.Open();
        EXPECT_TRUE(probe.Port.IsOpen()) << "free once the holder has gone";
    }
}

TEST_F(SBCOMport, RatesWithoutATermiosSpeedAreSetAndTheLineIsRaw) {
    for (TBaudRate rate : {cbr14400, cbr56000, cbr128000, cbr256000}) {
        SCOPED_TRACE(BaudRateBits(rate));
        Errors.clear();
        Port.SetBaudRate(rate);
        Port.Open();
        ASSERT_TRUE(Port.IsOpen());
        EXPECT_TRUE(Errors.empty());
        EXPECT_EQ(Port.DCB().BaudRate, BaudRateBits(rate));
        EXPECT_EQ(ArbitraryRate(Pty.Master()), BaudRateBits(rate));
        // Raw: no echo towards the device, no CR translation, no line buffering.
        Pty.Send("a\r");
        char buffer[8];
        EXPECT_EQ(Port.Read(buffer, sizeof buffer, false), 2);
        EXPECT_EQ(std::string(buffer, 2), "a\r");
        EXPECT_EQ(Pty.Received(), "");
        Port.Close();
    }
}

TEST_F(SBCOMport, CloseWritesBackTheLineSettingsFoundAtOpen) {
    termios found{};
    ASSERT_EQ(tcgetattr(Pty.Master(), &found), 0);  // a master reads and sets its slave's
    cfsetspeed(&found, B4800);
    found.c_lflag |= ECHO | ICANON;
    found.c_iflag |= ICRNL;
    ASSERT_EQ(tcsetattr(Pty.Master(), TCSANOW, &found), 0);
    ASSERT_EQ(tcgetattr(Pty.Master(), &found), 0);
    Port.Open();
    ASSERT_TRUE(Port.IsOpen());
    termios during{};
    tcgetattr(Pty.Master(), &during);
    EXPECT_NE(during.c_lflag, found.c_lflag);
    Port.Close();
    termios after{};
    ASSERT_EQ(tcgetattr(Pty.Master(), &after), 0);
    EXPECT_EQ(after.c_iflag, found.c_iflag);
    EXPECT_EQ(after.c_oflag, found.c_oflag);
    EXPECT_EQ(after.c_cflag, found.c_cflag);
    EXPECT_EQ(after.c_lflag, found.c_lflag);
    EXPECT_EQ(cfgetospeed(&after), speed_t{B4800});

    ASSERT_EQ(SetArbitraryRate(Pty.Master(), 31250), 0);  // one termios has no speed for
    Port.Open();
    EXPECT_EQ(ArbitraryRate(Pty.Master()), 2400u);
    Port.Close();
    EXPECT_EQ(ArbitraryRate(Pty.Master()), 31250u);
}

// The adapter is pulled while a write waits for room (nobody reads the master): the write gives
// up at the vanish instead of waiting out its 2000 ms, and the port reports it. The pull comes
// as soon as the first bytes reach the device, so a write that took that long ran to its own
// time-out: a loaded machine costs it milliseconds, not seconds.
TEST_F(SBCOMport, DeviceVanishingMidWriteEndsTheWriteBeforeItsTimeOut) {
    Port.OnError = [&](TSerialPort&, const TPortError& e) {
        Errors.push_back(e.Text);
        EXPECT_EQ(e.Code, deGone);
    };
    Port.Open();
    ASSERT_TRUE(Port.IsOpen());
    const int master = Pty.Master();
    std::thread pull([&] {
        pollfd written{master, POLLIN, 0};
        poll(&written, 1, 60000);
        Pty.CloseMaster();
    });
    const std::string big(1 << 20, 'x');
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Port.Write(big.data(), int32_t(big.size()), 1), 0);
    const auto took = std::chrono::steady_clock::now() - start;
    pull.join();
    EXPECT_LT(took, std::chrono::milliseconds(2000)) << "the write waited out its time-out";
    ASSERT_TRUE(WaitFor([&] { return !Errors.empty(); }, 30000));
    EXPECT_EQ(Errors, std::vector<std::string>{port_texts::Vanished});
}

TEST(SBCOMportRxWatch, ToldNewArrivalsFromBytesTheReaderTook) {
    struct TStep {
        uint32_t InQue;
        uint64_t Consumed;
        bool Arrived;
    };
    const TStep steps[] = {
        {0, 0, false},   // idle
        {3, 0, true},    // three bytes came
        {3, 0, false},   // still the same three: nothing new
        {7, 0, true},    // four more
        {0, 7, false},   // the reader took all seven
        {2, 9, true},    // the reader took two, and two new came while it read
        {1, 10, false},  // the reader took one more
    };
    TRxWatch watch;
    for (const TStep& s : steps)
        EXPECT_EQ(watch.Update(s.InQue, s.Consumed), s.Arrived) << s.InQue << "/" << s.Consumed;
}

}  // namespace
