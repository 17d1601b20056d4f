// The real program, offscreen, driven by kalvera-remote against kalvera-devsim on a
// pseudo-terminal: a family-48 device is updated without a click; a family-6 device stops at the
// identification waiting for "Обновить"; SIGTERM then signs off and ends the program; the
// settings file keeps what was chosen. Real time, a few seconds.
#include "app/engine/FirmwareFile.h"
#include "app/engine/Settings.h"
#include "platform/IniFile.h"
#include "platform/SafeFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <iterator>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kv {
namespace {

using namespace std::chrono_literals;

std::string Binary(const std::string& relative) {
    const char* dir = getenv("KV_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/" + relative;
}

struct TChild {
    pid_t Pid = -1;
    int Out = -1;  // its standard output and error, when captured
};

TChild Spawn(const std::vector<std::string>& args, bool captureOutput) {
    TChild child;
    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (captureOutput) {
        if (pipe2(pipeFds, O_CLOEXEC) != 0) return child;
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    }
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&child.Pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        child.Pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (captureOutput) {
        close(pipeFds[1]);
        child.Out = pipeFds[0];
    }
    return child;
}

// Reads until the end of the output or the time limit.
std::string ReadOutput(int fd, std::chrono::milliseconds limit, bool firstLineOnly = false) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (firstLineOnly && text.find('\n') != std::string::npos) break;
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, 100) <= 0) continue;
        char buffer[512];
        const ssize_t n = read(fd, buffer, firstLineOnly ? 1 : sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, size_t(n));
    }
    return text;
}

// Signals only a child this test started.
void Signal(pid_t pid, int signal) {
    if (pid > 0) kill(pid, signal);
}

// The exit status, or -1 when the child was still running at the limit (it is killed then).
int WaitExit(pid_t pid, std::chrono::milliseconds limit) {
    if (pid <= 0) return -1;  // never a process group or "every process"
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        std::this_thread::sleep_for(20ms);
    }
    Signal(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = FTemp.Path();  // 0700: fit for the socket
        IniPath = Folder + "/kalvera-update.ini";
        setenv("XDG_RUNTIME_DIR", Folder.c_str(), 1);
        setenv("KALVERA_UPDATE_INI", IniPath.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    void TearDown() override {
        for (pid_t pid : {Program.Pid, Simulator.Pid})
            if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
                Signal(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        for (int fd : {Program.Out, Simulator.Out})
            if (fd >= 0) close(fd);
        unsetenv("KALVERA_UPDATE_INI");
    }

    std::string WriteDat(uint8_t major, uint8_t minor, size_t bytes) {
        const std::string path = Folder + "/прошивка.dat";
        std::vector<uint8_t> data(bytes);
        for (size_t i = 0; i < bytes; ++i) data[i] = uint8_t(i * 7 + 3);
        const auto file = BuildImageFile(MakeFirmwareHeader(0, major, minor), data);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                    std::streamsize(file.size()));
        return path;
    }

    // Starts the simulator and maps its terminal to COM200 in the settings file.
    void StartSimulator(std::vector<std::string> options, const std::string& device) {
        options.insert(options.begin(), Binary("tools/kalvera-devsim"));
        Simulator = Spawn(options, true);
        ASSERT_GT(Simulator.Pid, 0);
        std::string pty = ReadOutput(Simulator.Out, 10s, true);
        ASSERT_FALSE(pty.empty()) << "no terminal from the simulator";
        pty.pop_back();
        std::ofstream(IniPath) << "[УСТРОЙСТВО]\nНомер=" << device << "\n[ПОРТЫ]\nCOM200=" << pty << "\n";
    }

    void StartProgram(bool captureOutput = false) {
        Program = Spawn({Binary("app/kalvera-update")}, captureOutput);
        ASSERT_GT(Program.Pid, 0);
        WaitUntilListening();
    }
    void WaitUntilListening() {
        const auto deadline = std::chrono::steady_clock::now() + cHang;
        while (Remote({"state"}) == 3 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
    }

    // kalvera-remote's exit status (the command's result); -1 when it had no answer within the
    // limit, as for a command answered only once a box on the screen is closed.
    int Remote(const std::vector<std::string>& args) {
        std::vector<std::string> all{Binary("tools/kalvera-remote")};
        all.insert(all.end(), args.begin(), args.end());
        const TChild child = Spawn(all, true);
        if (child.Pid <= 0) return -1;
        ReadOutput(child.Out, 30s);
        close(child.Out);
        return WaitExit(child.Pid, 30s);
    }
    // Asks until the command answers wanted, or the last answer once the wait has gone on so
    // long that the program must hang.
    int RemoteUntil(const std::vector<std::string>& args, int wanted) {
        const auto deadline = std::chrono::steady_clock::now() + cHang;
        int result = Remote(args);
        while (result != wanted && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
            result = Remote(args);
        }
        return result;
    }
    static constexpr std::chrono::seconds cHang{60};

    TSettings StoredSettings() { return ReadSettings(TIniFile(IniPath)); }

    // A family-6 run stops at the identification (and, duringWrite, goes on to write its eight
    // blocks at 2400 Bd); the signal then ends it as a close request does: the device is signed
    // off, the program ends and the settings file keeps what was chosen.
    void IdentifyThenSignal(int signal, bool duringWrite);

    test::TTempDir FTemp{"kv-e2e"};
    std::string Folder, IniPath;
    TChild Program, Simulator;
};

TEST_F(EndToEnd, Family48IsUpdatedWithoutAClickAndTheWindowCloses) {
    const std::string dat = WriteDat(3, 5, 4096);
    // Kind 11 has no node in the tree: only the stored kind can choose family 48. The device
    // announces itself 2 s after the port opens (the program waits 5 s): the port's own opening,
    // slow on a loaded machine, would discard an earlier announcement.
    ASSERT_NO_FATAL_FAILURE(StartSimulator({"--adapter", "none", "--family", "48", "--announce-delay",
                                            "2000", "--expect", dat, "--exit-after-update",
                                            "--timeout", "60"},
                                           "11"));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    EXPECT_EQ(Remote({"select", "200", "11"}), 2) << "port chosen, kind not in the tree";
    EXPECT_EQ(Remote({"set-file", dat}), 0);
    EXPECT_EQ(Remote({"check"}), 0);
    EXPECT_EQ(Remote({"start"}), 0);
    EXPECT_EQ(WaitExit(Program.Pid, 60s), 0) << "the window closes after the last block";
    const std::string report = ReadOutput(Simulator.Out, 20s);
    EXPECT_EQ(WaitExit(Simulator.Pid, 20s), 0) << report;
    EXPECT_NE(report.find("blocks: 16"), std::string::npos) << report;

    const TSettings stored = StoredSettings();
    EXPECT_EQ(stored.Number, 11);
    EXPECT_EQ(stored.File, dat);
    EXPECT_EQ(stored.Port.rfind("(COM200)", 0), 0u) << stored.Port;
}

TEST_F(EndToEnd, OtherFamilyWaitsForUpdateAndSigtermEndsOrderly) {
    IdentifyThenSignal(SIGTERM, false);
}

// Closing the terminal the program was started from, in the middle of the write.
TEST_F(EndToEnd, SighupEndsOrderlyToo) {
    IdentifyThenSignal(SIGHUP, true);
}

// The save at the end fails under a signal, here because the disk refuses the settings (a file
// size limit stands for a full disk) and because another program holds the file's lock and
// hangs: nobody may be there to close a box, so the reason goes to standard error, once, and
// the program ends after one wait for the lock, not one per key. The old file stays as it was.
TEST_F(EndToEnd, SettingsThatCannotBeWrittenAtASignalAreToldOnStandardErrorAndTheProgramEnds) {
    for (const bool diskFull : {true, false}) {
        SCOPED_TRACE(diskFull ? "disk full" : "lock held");
        ASSERT_NO_FATAL_FAILURE(StartSimulator({"--family", "6", "--timeout", "60"}, "-1"));
        const std::string before = ReadFile(IniPath);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = 16;
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (diskFull) setrlimit(RLIMIT_FSIZE, &small);  // inherited by the program only
        Program = Spawn({Binary("app/kalvera-update")}, true);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        ASSERT_GT(Program.Pid, 0);
        WaitUntilListening();
        EXPECT_EQ(Remote({"select", "200", "0"}), 0);

        std::promise<void> held, release;
        std::thread holder;
        if (!diskFull) {
            holder = std::thread([&] {
                UpdateSafeFile(IniPath, 1 << 20, [&](const TFileContent&, std::string&) -> std::optional<std::string> {
                    held.set_value();
                    release.get_future().wait();
                    return std::nullopt;
                });
            });
            held.get_future().wait();
        }
        Signal(Program.Pid, SIGTERM);
        const int status = WaitExit(Program.Pid, 20s);
        if (holder.joinable()) {
            release.set_value();
            holder.join();
        }
        EXPECT_EQ(status, 0) << "no box waits for a second signal";
        const std::string output = ReadOutput(Program.Out, 2s);
        const std::string told = "Ошибка записи файла настроек " + IniPath + ": ";  // then the reason
        const size_t first = output.find(told);
        EXPECT_NE(first, std::string::npos) << output;
        EXPECT_EQ(output.find(told, first + 1), std::string::npos) << "told once\n" << output;
        if (!diskFull) EXPECT_NE(output.find("занят", first), std::string::npos) << output;
        EXPECT_EQ(ReadFile(IniPath), before);
        close(Program.Out);
        Program = {};
        Signal(Simulator.Pid, SIGTERM);
        WaitExit(Simulator.Pid, 10s);
        close(Simulator.Out);
        Simulator = {};
    }
}

// A settings file the program cannot read (here: grown past 1 MiB) is told once, in a box at
// start, and left byte for byte; the program works with the defaults and still ends orderly.
TEST_F(EndToEnd, SettingsThatCannotBeReadAreToldOnceAndLeftAsTheyAre) {
    std::string big = "[УСТРОЙСТВО]\nНомер=13\n";
    big.resize((1 << 20) + 1, ';');
    std::ofstream(IniPath, std::ios::binary) << big;
    ASSERT_NO_FATAL_FAILURE(StartProgram(true));
    EXPECT_EQ(Remote({"state"}), 0) << "the remote control answers beside the box";
    // One signal dismisses every box on the screen (this one, and one saying the system has no
    // serial port, stacked over each other) and closes the window.
    Signal(Program.Pid, SIGTERM);
    EXPECT_EQ(WaitExit(Program.Pid, 20s), 0);
    const std::string output = ReadOutput(Program.Out, 2s);
    const std::string told = "Ошибка чтения файла настроек " + IniPath;
    const size_t first = output.find(told);
    EXPECT_NE(first, std::string::npos) << output;
    EXPECT_EQ(output.find(told, first + 1), std::string::npos) << "told once\n" << output;
    EXPECT_TRUE(ReadFile(IniPath) == big);
}

// A file refused as a remote command names it opens a box: the command is answered (not only
// once the box is closed), and the box then waits for a person (one SIGTERM dismisses it and
// ends the program).
TEST_F(EndToEnd, RemoteFileRefusedInABoxIsAnsweredFirst) {
    ASSERT_NO_FATAL_FAILURE(StartSimulator({"--family", "6", "--timeout", "60"}, "-1"));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const std::string junk = Folder + "/junk.dat";
    std::ofstream(junk) << "not an image";
    EXPECT_EQ(Remote({"set-file", junk}), 0);
    Signal(Program.Pid, SIGTERM);
    EXPECT_EQ(WaitExit(Program.Pid, 20s), 0);
}

void EndToEnd::IdentifyThenSignal(int signal, bool duringWrite) {
    const std::string dat = WriteDat(1, 7, 2048);
    ASSERT_NO_FATAL_FAILURE(StartSimulator({"--family", "6", "--timeout", "60"}, "-1"));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    EXPECT_EQ(Remote({"select", "200", "0"}), 0);
    EXPECT_EQ(Remote({"set-file", dat}), 0);
    EXPECT_EQ(Remote({"check"}), 0);
    EXPECT_EQ(Remote({"start"}), 0);
    EXPECT_EQ(RemoteUntil({"state"}, 4), 4) << "identified";
    EXPECT_EQ(RemoteUntil({"buttons"}, 7), 7) << "\"Обновить\" enabled, \"Отменить\" shown";
    EXPECT_EQ(Remote({"start"}), 1) << "a second start does not write";
    if (duringWrite) {
        EXPECT_EQ(Remote({"update"}), 0);
        ASSERT_EQ(RemoteUntil({"state"}, 5), 5) << "writing a block";
    }

    Signal(Program.Pid, signal);
    EXPECT_EQ(WaitExit(Program.Pid, 20s), 0);
    Signal(Simulator.Pid, SIGTERM);
    const std::string report = ReadOutput(Simulator.Out, 10s);
    WaitExit(Simulator.Pid, 10s);
    if (!duringWrite) {
        EXPECT_NE(report.find("blocks: 0"), std::string::npos) << report;
    }
    EXPECT_EQ(report.find("blocks: 8"), std::string::npos) << "the write was cut short\n" << report;
    EXPECT_NE(report.find("sign-offs: 1"), std::string::npos) << report;

    const TSettings stored = StoredSettings();
    EXPECT_EQ(stored.Number, 0);
    EXPECT_EQ(stored.File, dat);
    EXPECT_EQ(stored.Port.rfind("(COM200)", 0), 0u) << stored.Port;
}

}  // namespace
}  // namespace kv
