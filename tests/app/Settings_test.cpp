// Where the settings file lives, and what is read from it.
#include "app/engine/Settings.h"

#include "platform/Cp1251.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <unistd.h>

namespace kv {
namespace {

struct TPlaceCase {
    const char* Name;
    std::map<std::string, std::string> Env;
    bool BesideExists;
    bool FolderWritable;
    const char* Expected;
};

TEST(SettingsFilePath, BesideTheProgramWhenPossibleElseThePerUserFolder) {
    const std::string tmp = std::filesystem::temp_directory_path() /
                            ("kv-settings-place-" + std::to_string(getpid()));
    const TPlaceCase cases[] = {
        {"file beside", {}, true, false, "/opt/kv/kalvera-update.ini"},
        {"folder writable", {}, false, true, "/opt/kv/kalvera-update.ini"},
        {"xdg", {{"XDG_CONFIG_HOME", tmp + "/xdg"}}, false, false, "xdg"},
        {"home", {{"HOME", tmp + "/home"}}, false, false, "home"},
        {"forced for tests", {{"KALVERA_UPDATE_INI", "/x/y.ini"}}, true, true, "/x/y.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSettingsPlace place;
        place.GetEnv = [&c](const char* name) -> const char* {
            const auto found = c.Env.find(name);
            return found == c.Env.end() ? nullptr : found->second.c_str();
        };
        place.FileExists = [&c](const std::string&) { return c.BesideExists; };
        place.FolderWritable = [&c](const std::string& folder) {
            EXPECT_EQ(folder, "/opt/kv");
            return c.FolderWritable;
        };
        const std::string path = SettingsFilePath("/opt/kv/kalvera-update", place);
        const std::string expected = c.Expected;
        if (expected == "xdg") {
            EXPECT_EQ(path, tmp + "/xdg/kalvera-update/kalvera-update.ini");
        } else if (expected == "home") {
            EXPECT_EQ(path, tmp + "/home/.config/kalvera-update/kalvera-update.ini");
        } else {
            EXPECT_EQ(path, expected);
        }
    }
    EXPECT_TRUE(std::filesystem::is_directory(tmp + "/xdg/kalvera-update"));
    EXPECT_EQ(std::filesystem::status(tmp + "/xdg/kalvera-update").permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    std::filesystem::remove_all(tmp);
}

TEST(SettingsFilePath, ReplacesAnExtension) {
    TSettingsPlace place;
    place.GetEnv = [](const char*) -> const char* { return nullptr; };
    place.FileExists = [](const std::string&) { return true; };
    EXPECT_EQ(SettingsFilePath("/opt/kv.d/KRUpdate.exe", place), "/opt/kv.d/KRUpdate.ini");
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        Path = std::filesystem::temp_directory_path() /
               ("kv-settings-" + std::to_string(getpid()) + ".ini");
    }
    void TearDown() override { std::filesystem::remove(Path); }
    void Write(const std::string& bytes) { std::ofstream(Path, std::ios::binary) << bytes; }
    std::string Path;
};

TEST_F(SettingsFile, MissingOrGarbageGivesTheDefaults) {
    for (const std::string& bytes : {std::string("\x01\x02\0\xFF garbage", 12),
                                    std::string("[УСТРОЙСТВО]\nНомер=abc\nФайл\n"),
                                    std::string()}) {
        Write(bytes);
        const TSettings settings = ReadSettings(TIniFile(Path));
        EXPECT_EQ(settings.Number, -1);
        EXPECT_EQ(settings.File, "");
        EXPECT_EQ(settings.Port, "");
    }
}

TEST_F(SettingsFile, WritesTheThreeKeysInOrderAndReadsThemBack) {
    TIniFile ini(Path);
    ASSERT_EQ(WriteSettings(ini, {21, "/home/оператор/прошивка.dat", "(COM3) USB Serial Port"}), "");
    std::ifstream in(Path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(Cp1251ToUtf8(text),
              "[УСТРОЙСТВО]\r\nНомер=21\r\nФайл=/home/оператор/прошивка.dat\r\n"
              "Порт=(COM3) USB Serial Port\r\n");
    const TSettings back = ReadSettings(TIniFile(Path));
    EXPECT_EQ(back.Number, 21);
    EXPECT_EQ(back.File, "/home/оператор/прошивка.dat");
    EXPECT_EQ(back.Port, "(COM3) USB Serial Port");
}

// A file name may hold a line break, which no INI line can: that key is lost, not the others.
TEST_F(SettingsFile, ValueTheFileCannotHoldSpoilsOnlyItself) {
    TIniFile ini(Path);
    EXPECT_NE(WriteSettings(ini, {5, "/tmp/a\nb.dat", "(COM2)"}), "");
    const TSettings back = ReadSettings(TIniFile(Path));
    EXPECT_EQ(back.Number, 5);
    EXPECT_EQ(back.File, "");
    EXPECT_EQ(back.Port, "(COM2)");
}

}  // namespace
}  // namespace kv
