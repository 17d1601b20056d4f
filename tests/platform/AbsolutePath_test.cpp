// A relative file name completed against the current folder, as the update journal records it.
#include "platform/SystemFile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kv {
namespace {

TEST(AbsolutePath, ARelativeNameGetsTheCurrentFolderAndAnAbsoluteOneStaysAsItIs) {
    const std::string folder = std::filesystem::current_path().string();
    const std::pair<std::string, std::string> cases[] = {
        {"image.dat", folder + "/image.dat"},
        {"fw/image.dat", folder + "/fw/image.dat"},
        {"./image.dat", folder + "/image.dat"},
        {".//./fw/image.dat", folder + "/fw/image.dat"},
        {"../image.dat", folder + "/../image.dat"},  // a link may stand before ".."
        {"/srv/fw/../image.dat", "/srv/fw/../image.dat"},
        {"", ""},
    };
    for (const auto& [given, absolute] : cases) EXPECT_EQ(AbsolutePath(given), absolute) << given;
}

}  // namespace
}  // namespace kv
