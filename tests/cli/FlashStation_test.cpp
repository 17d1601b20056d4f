// kalvera-flash's station mode as a process: a watched folder stands in for /dev, links to the
// simulators' pseudo-terminals are "plugged in" one after the other; each is updated once, a
// silent one fails alone, and SIGINT ends the station with the tally.
#include "app/engine/FirmwareFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tools/devsim/sim/posix/DevsimProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace kv::test {
namespace {

std::string FlashProgram() {
    const char* dir = std::getenv("KV_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/app/kalvera-flash";
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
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
    for (size_t i = 0; i < devices.size(); ++i) {
        std::vector<std::string> options = devices[i];
        options.insert(options.end(), {"--timeout", "60"});
        sims.push_back(std::make_unique<TDevsimProcess>());
        ASSERT_TRUE(sims.back()->Start(DevsimProgram(), options, error)) << error;
        const std::string link = folder + "/dev" + std::to_string(i);
        std::filesystem::create_symlink(sims.back()->SlavePath(), link);
        ASSERT_TRUE(flash.WaitFor([&] { return flash.Err().find(link + ": result:") != std::string::npos; }, 20000))
            << flash.Err();
    }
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

}  // namespace
}  // namespace kv::test
