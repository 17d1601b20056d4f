// kalvera-flash's station mode as a process: a watched folder stands in for /dev, links to the
// simulators' pseudo-terminals are "plugged in" one after the other; each is updated once, a
// silent one fails alone, a finished run leaves nothing behind, and SIGINT ends the station with
// the tally. What is no serial device, or a device plugged already under another name, is passed
// over with a line.
#include "app/engine/FirmwareFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FlashProgram.h"
#include "tests/support/TempDir.h"
#include "tools/devsim/sim/posix/DevsimProcess.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace kv::test {
namespace {

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The address space the process has mapped, in KiB.
long VmSizeKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmSize:")) return std::stol(line.substr(7));
    return -1;
}

TEST(FlashStation, UpdatesEachDeviceThatAppearsOnceAndTalliesOnSigint) {
    TTempDir dir;
    const std::string folder = dir.File("dev");
    std::filesystem::create_directory(folder);
    std::vector<uint8_t> data(3000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 5 + 3);
    const std::string file = dir.Write("image.dat", BuildImageFile(MakeFirmwareHeader(0, 1, 7), data));

    TChildProcess flash;
    std::string error;
    ASSERT_TRUE(flash.Start({FlashProgram(), "--watch", folder, "--model", "19", "--file", file,
                             "--yes", "--quiet"}, error)) << error;
    ASSERT_TRUE(flash.WaitFor([&] { return flash.Err().find("waiting for devices") != std::string::npos; }, 10000))
        << flash.Err();

    // Plugged in one after the other; the second one's device never answers.
    const std::vector<std::vector<std::string>> devices = {
        {"--adapter", "Varkon+", "--family", "40", "--expect", file},
        {"--adapter", "Varkon+", "--family", "40", "--fault", "silent:0"},
        {"--adapter", "Varkon+", "--family", "40", "--expect", file},
    };
    std::vector<std::unique_ptr<TDevsimProcess>> sims;
    std::vector<long> sizes;
    for (size_t i = 0; i < devices.size(); ++i) {
        std::vector<std::string> options = devices[i];
        options.insert(options.end(), {"--timeout", "60"});
        sims.push_back(std::make_unique<TDevsimProcess>());
        ASSERT_TRUE(sims.back()->Start(DevsimProgram(), options, error)) << error;
        const std::string link = folder + "/dev" + std::to_string(i);
        std::filesystem::create_symlink(sims.back()->SlavePath(), link);
        ASSERT_TRUE(flash.WaitFor([&] { return flash.Err().find(link + ": result:") != std::string::npos; }, 20000))
            << flash.Err();
        sizes.push_back(VmSizeKiB(flash.Pid()));
    }
    // A run's thread keeps its stack (8 MiB) until it is joined.
    EXPECT_LT(sizes.back() - sizes.front(), 8 * 1024) << sizes.front() << " KiB, then " << sizes.back();
    flash.Signal(SIGINT);
    EXPECT_EQ(flash.Wait(20000), 4) << flash.Err();  // the silent device's "no answer"
    EXPECT_EQ(flash.Out(), "updated 2, failed 1, skipped 0\n");
    for (size_t i = 0; i < devices.size(); ++i)
        EXPECT_EQ(Count(flash.Err(), folder + "/dev" + std::to_string(i) + ": result:"), 1u) << flash.Err();
    EXPECT_NE(flash.Err().find("/dev1: result: no answer (4)"), std::string::npos) << flash.Err();
    for (size_t i : {0u, 2u}) {
        EXPECT_EQ(sims[i]->Finish(5000), 0) << sims[i]->Output();
        EXPECT_EQ(sims[i]->ReportValue("result"), "image equals the file's data");
    }
}

// A name with a line break and an escape sequence is shown escaped in every line and kept as it is
// in the JSON; the same name plugged in again gets a trace of its own beside the first one.
TEST(FlashStation, PassesOverWhatIsNoSerialDeviceOrPluggedAlreadyAndKeepsEveryTrace) {
    TTempDir dir;
    const std::string folder = dir.File("dev");
    std::filesystem::create_directory(folder);
    std::vector<uint8_t> data(600, 0x5A);
    const std::string file = dir.Write("image.dat", BuildImageFile(MakeFirmwareHeader(0, 1, 7), data));
    const std::string traces = dir.File("traces");
    std::filesystem::create_directory(traces);

    TChildProcess flash;
    std::string error;
    ASSERT_TRUE(flash.Start({FlashProgram(), "--watch", folder, "--model", "19", "--file", file,
                             "--yes", "--quiet", "--json", "--trace", traces + "/t"}, error)) << error;
    ASSERT_TRUE(flash.WaitFor([&] { return flash.Err().find("waiting for devices") != std::string::npos; }, 10000))
        << flash.Err();

    for (const char* node : {"null", "ptmx"})
        std::filesystem::create_symlink(std::string("/dev/") + node, folder + "/" + node);
    // A FIFO and a block device are no ports either: a link to each.
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink(fifo, folder + "/fifo");
    const std::string block = dir.File("block");
    const bool blockMade = mknod(block.c_str(), S_IFBLK | 0600, makedev(7, 200)) == 0;  // root only
    if (blockMade) std::filesystem::create_symlink(block, folder + "/block");
    const std::string odd = folder + "/dev\\n\\x1b[31m";
    const std::string oddRaw = folder + "/dev\n\x1b[31m";
    const std::string again = folder + "/again";
    for (int plug = 1; plug <= 2; ++plug) {
        TDevsimProcess sim;
        ASSERT_TRUE(sim.Start(DevsimProgram(), {"--adapter", "Varkon+", "--family", "40", "--expect",
                                                file, "--timeout", "60"}, error)) << error;
        std::filesystem::create_symlink(sim.SlavePath(), oddRaw);
        std::filesystem::create_symlink(sim.SlavePath(), again);
        ASSERT_TRUE(flash.WaitFor([&] { return Count(flash.Err(), odd + ": result: written (0)") == static_cast<size_t>(plug); }, 20000))
            << flash.Err();
        EXPECT_EQ(sim.Finish(5000), 0) << sim.Output();
        std::filesystem::remove(oddRaw);
        std::filesystem::remove(again);
    }
    flash.Signal(SIGINT);
    EXPECT_EQ(flash.Wait(20000), 0) << flash.Err();
    const std::string said = flash.Err();
    EXPECT_EQ(Count(said, folder + "/null: skipped: not a serial device (/dev/null)\n"), 1u) << said;
    EXPECT_EQ(Count(said, folder + "/ptmx: skipped: not a serial device ("), 1u) << said;
    EXPECT_EQ(Count(said, folder + "/fifo: skipped: not a serial device (" + fifo + ")\n"), 1u) << said;
    if (blockMade)
        EXPECT_EQ(Count(said, folder + "/block: skipped: not a serial device (" + block + ")\n"), 1u) << said;
    EXPECT_EQ(Count(said, again + ": skipped: the same device as " + odd + "\n"), 2u) << said;
    EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
    // The signal found nothing under way: nothing to sign off.
    EXPECT_NE(said.find("interrupted"), std::string::npos) << said;
    EXPECT_EQ(said.find("signing off"), std::string::npos) << said;

    const nlohmann::json j = nlohmann::json::parse(flash.Out());
    ASSERT_EQ(j["ports"].size(), 2u) << flash.Out();
    for (const auto& port : j["ports"]) EXPECT_EQ(port["port"], oddRaw);
    size_t kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(traces)) {
        std::ifstream trace(entry.path());
        const std::string text{std::istreambuf_iterator<char>(trace), {}};
        kept += text.find(" box ok ") != std::string::npos;
    }
    EXPECT_EQ(kept, 2u);
}

}  // namespace
}  // namespace kv::test
