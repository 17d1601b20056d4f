// Where the settings file lives on Windows: beside a portable copy when its folder takes a new
// file, else (also for a copy under Program Files or Windows) under %APPDATA%, the file beside
// the program carried over once; the variable KALVERA_UPDATE_INI wins over both.
#include "app/engine/Settings.h"
#include "platform/SafeFile.h"
#include "platform/win32/WideText.h"
#include "support/TempDir.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <optional>

using namespace kv;

namespace {

// The tests call SettingsFilePath with a TSettingsPlace whose surroundings they choose, so the
// real environment does not decide the result. Place answers variable lookups from a map held
// inside the closure, which keeps the returned pointers valid as long as the closure lives; an
// absent name gives null. A writable value replaces the folder check with a fixed answer, while
// nullopt leaves that member as TSettingsPlace builds it.
TSettingsPlace Place(std::map<std::string, std::string> env, std::optional<bool> writable) {
    TSettingsPlace place;
    place.GetEnv = [env = std::move(env)](const char* name) -> const char* {
        const auto v = env.find(name);
        return v == env.end() ? nullptr : v->second.c_str();
    };
    if (writable) place.FolderWritable = [w = *writable](const std::string&) { return w; };
    return place;
}

}  // namespace

TEST(SettingsPath, BesideTheProgramWhenItsFolderTakesAFile) {
    test::TTempDir dir;
    const std::string program = dir.Path() + "\\Программа\\kalvera-update";
    ASSERT_TRUE(CreateDirectoryW(WideText(dir.Path() + "\\Программа").c_str(), nullptr));
    EXPECT_EQ(SettingsFilePath(program, Place({}, std::nullopt)),
              dir.Path() + "\\Программа\\kalvera-update.ini");
}

TEST(SettingsPath, UnderAppDataOtherwiseWithTheOldFileCarriedOver) {
    test::TTempDir dir;
    const std::string program = dir.Path() + "\\kalvera-update";
    // The old file must exist before the path is asked for. An empty string from UpdateSafeFile
    // means success.
    ASSERT_EQ(UpdateSafeFile(program + ".ini", 1 << 20,
                             [](const TFileContent&, std::string&) {
                                 return std::optional<std::string>("[УСТРОЙСТВО]\r\nНомер=3\r\n");
                             }),
              "");
    const std::string appData = dir.Path() + "\\Данные";
    const std::string expected = appData + "\\kalvera-update\\kalvera-update.ini";
    // The test never creates the APPDATA folder, so this call has to make the directories as well
    // as the copy read below.
    EXPECT_EQ(SettingsFilePath(program, Place({{"APPDATA", appData}}, false)), expected);
    EXPECT_EQ(ReadSafeFile(expected, 1 << 20).Bytes, "[УСТРОЙСТВО]\r\nНомер=3\r\n");
}

// An installed copy keeps its settings per user whoever runs it, also where it could write
// beside itself (an elevated run: the test's prefix lets anyone write there).
TEST(SettingsPath, UnderAppDataForACopyInstalledUnderProgramFilesOrWindows) {
    test::TTempDir dir;
    const std::string appData = dir.Path() + "\\Данные";
    const std::string expected = appData + "\\kalvera-update\\kalvera-update.ini";
    for (REFKNOWNFOLDERID id : {FOLDERID_ProgramFiles, FOLDERID_ProgramFilesX86, FOLDERID_Windows}) {
        wchar_t* root = nullptr;
        ASSERT_EQ(SHGetKnownFolderPath(id, 0, nullptr, &root), S_OK);
        const std::string folder = Utf8Text(root);
        CoTaskMemFree(root);
        SCOPED_TRACE(folder);
        EXPECT_EQ(SettingsFilePath(folder + "\\Kalvera\\kalvera-update", Place({{"APPDATA", appData}}, true)),
                  expected);
        // Told apart by the folder's name, not its spelling.
        std::string upper = folder;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(SettingsFilePath(upper + "\\kalvera-update", Place({{"APPDATA", appData}}, true)), expected);
    }
    // A folder whose name only begins like Program Files is a portable copy's.
    wchar_t* root = nullptr;
    ASSERT_EQ(SHGetKnownFolderPath(FOLDERID_ProgramFiles, 0, nullptr, &root), S_OK);
    const std::string lookalike = Utf8Text(root) + " Portable\\kalvera-update";
    CoTaskMemFree(root);
    EXPECT_EQ(SettingsFilePath(lookalike, Place({{"APPDATA", appData}}, true)), lookalike + ".ini");
}

TEST(SettingsPath, TheVariableWins) {
    const auto place = Place({{"KALVERA_UPDATE_INI", "D:\\свой.ini"}, {"APPDATA", "C:\\x"}}, false);
    EXPECT_EQ(SettingsFilePath("C:\\p\\kalvera-update", place), "D:\\свой.ini");
}
