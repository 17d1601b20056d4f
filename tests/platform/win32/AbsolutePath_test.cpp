// A relative file name completed by the system against the current folder, as the update journal
// records it; an absolute one as it was given.
#include "platform/SystemFile.h"
#include "platform/win32/WideText.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(AbsolutePath, ARelativeNameGetsTheCurrentFolderAndAnAbsoluteOneStaysAsItIs) {
    wchar_t current[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, current), 0u);
    std::string folder = Utf8Text(current);
    if (folder.ends_with('\\')) folder.pop_back();
    const std::pair<std::string, std::string> cases[] = {
        {"image.dat", folder + "\\image.dat"},
        {"fw/image.dat", folder + "\\fw\\image.dat"},
        {".\\image.dat", folder + "\\image.dat"},
        {"C:\\fw/image.dat", "C:\\fw/image.dat"},
        {"\\\\server\\share\\image.dat", "\\\\server\\share\\image.dat"},
        {"", ""},
    };
    for (const auto& [given, absolute] : cases) EXPECT_EQ(AbsolutePath(given), absolute) << given;
    // Through the current folders: of the drive, of another drive.
    EXPECT_EQ(AbsolutePath("\\image.dat"), folder.substr(0, 2) + "\\image.dat");
    EXPECT_TRUE(AbsolutePath("D:image.dat").starts_with("D:\\")) << AbsolutePath("D:image.dat");
}

}  // namespace
}  // namespace kv
