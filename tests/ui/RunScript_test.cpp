// scripts/run.sh over this build (KV_BUILD): on a machine without a serial port it starts the
// program beside the device simulator, its port chosen, so that the first command shows an
// update; with a port present it starts the program as it is. "A port present" is a
// pseudo-terminal mapped in the settings file, which the program lists as a port. Real time, a few
// seconds.
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeSerialTree.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace kv::test {
namespace {

using namespace std::chrono_literals;

std::string Env(const char* name) {
    const char* value = getenv(name);
    return value ? value : "";
}
std::string Binary(const std::string& relative) { return Env("KV_BINARY_DIR") + "/" + relative; }

class RunScript : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = FTemp.Path();
        IniPath = Folder + "/kalvera-update.ini";
        DemoDir = Folder + "/demo";
        setenv("KALVERA_UPDATE_INI", IniPath.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", Folder.c_str(), 1);
        setenv("KV_BUILD", Env("KV_BINARY_DIR").c_str(), 1);
        setenv("KV_DEMO_DIR", DemoDir.c_str(), 1);
    }
    void TearDown() override {
        for (const char* name : {"KALVERA_UPDATE_INI", "KV_BUILD", "KV_DEMO_DIR"}) unsetenv(name);
    }

    // What the program lists as the serial ports present.
    std::string ListedPorts() {
        TChildProcess flash;
        std::string error;
        if (!flash.Start({Binary("app/kalvera-flash"), "--list-ports"}, error)) return error;
        flash.Wait(10000);
        return flash.Out();
    }

    void StartRunScript() {
        std::string error;
        ASSERT_TRUE(Script.Start({"/bin/bash", Env("KV_SOURCE_DIR") + "/scripts/run.sh"}, error))
            << error;
    }

    // kalvera-remote's exit status (the command's result) against the program whose socket is in
    // folder.
    static int Remote(const std::string& folder, const std::vector<std::string>& args) {
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        std::vector<std::string> all{Binary("tools/kalvera-remote")};
        all.insert(all.end(), args.begin(), args.end());
        TChildProcess remote;
        std::string error;
        if (!remote.Start(all, error)) return -1;
        return remote.Wait(10000);
    }
    // The remote command's result once it is wanted, or the last one after a minute (a hang).
    static int RemoteUntil(const std::string& folder, const std::vector<std::string>& args,
                           int wanted) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int result = Remote(folder, args);
        while (result != wanted && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(50ms);
            result = Remote(folder, args);
        }
        return result;
    }

    TTempDir FTemp{"kv-run"};
    std::string Folder, IniPath, DemoDir;
    TChildProcess Script;
};

TEST_F(RunScript, WithoutASerialPortStartsBesideTheSimulatorWithItsPortChosen) {
    if (!ListedPorts().empty()) GTEST_SKIP() << "this machine has a serial port";
    ASSERT_NO_FATAL_FAILURE(StartRunScript());
    // The demo says its last word once the port and the file are chosen.
    const auto told = [this] { return Script.Out().find("Simulator on") != std::string::npos; };
    ASSERT_TRUE(Script.WaitFor(told, 60000)) << Script.Out() << Script.Err();
    const std::string why = Script.Out().substr(0, Script.Out().find('\n'));
    EXPECT_NE(why.find("simulator"), std::string::npos) << why;
    EXPECT_NE(why.find("adapter"), std::string::npos) << "how to use a real one: " << why;

    EXPECT_EQ(Remote(DemoDir, {"start"}), 0);
    EXPECT_EQ(RemoteUntil(DemoDir, {"state"}, 4), 4) << "the simulated device identified";

    std::ifstream pidFile(DemoDir + "/kalvera-update.pid");
    pid_t program = 0;
    ASSERT_TRUE(pidFile >> program);
    ASSERT_GT(program, 0);
    kill(program, SIGTERM);  // the program signs off and ends, and with it the demo
    EXPECT_EQ(Script.Wait(30000), 0) << Script.Out() << Script.Err();
}

TEST_F(RunScript, WithASerialPortStartsTheProgramAsItIs) {
    TPty pty;
    ASSERT_FALSE(pty.Path.empty());
    std::ofstream(IniPath) << "[ПОРТЫ]\nCOM7=" << pty.Path << "\n";
    ASSERT_NE(ListedPorts().find("COM7"), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(StartRunScript());
    EXPECT_EQ(RemoteUntil(Folder, {"state"}, 0), 0) << "the program's own socket answers";
    EXPECT_EQ(Remote(Folder, {"select", "7", "0"}), 0) << "the port is listed";
    Script.Signal(SIGTERM);  // run.sh has become the program
    EXPECT_EQ(Script.Wait(30000), 0) << Script.Err();
    EXPECT_EQ(Script.Out(), "");
    EXPECT_FALSE(std::filesystem::exists(DemoDir)) << "no simulator";
}

}  // namespace
}  // namespace kv::test
