// Where the settings file lives on Windows: beside the program when its folder takes a new
// file, else under %APPDATA% (the file beside the program carried over once); the variable
// KALVERA_UPDATE_INI wins over both.
#include "app/engine/Settings.h"
#include "platform/IniFileDisk.h"
#include "platform/win32/WideText.h"
#include "support/TempDir.h"

#include <windows.h>
#undef ReplaceFile  // the system's macro for ReplaceFileW

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace kv;

namespace {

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
    ASSERT_EQ(ini::ReplaceFile(program + ".ini", "[УСТРОЙСТВО]\r\nНомер=3\r\n"), 0);
    const std::string appData = dir.Path() + "\\Данные";
    const std::string expected = appData + "\\kalvera-update\\kalvera-update.ini";
    EXPECT_EQ(SettingsFilePath(program, Place({{"APPDATA", appData}}, false)), expected);
    EXPECT_EQ(ini::ReadFileBytes(expected).Bytes, "[УСТРОЙСТВО]\r\nНомер=3\r\n");
}

TEST(SettingsPath, TheVariableWins) {
    const auto place = Place({{"KALVERA_UPDATE_INI", "D:\\свой.ini"}, {"APPDATA", "C:\\x"}}, false);
    EXPECT_EQ(SettingsFilePath("C:\\p\\kalvera-update", place), "D:\\свой.ini");
}
