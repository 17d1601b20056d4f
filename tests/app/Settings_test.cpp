// Where the settings file lives, and what is read from it.
#include "app/engine/Settings.h"

#include "link/PortMap.h"
#include "platform/Cp1251.h"
#include "tests/support/TempDir.h"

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

TEST(SettingsFilePath, BesideTheProgramWhenItCanBeReplacedElseThePerUserFolder) {
    const test::TTempDir temp("kv-settings-place");
    const std::string tmp = temp.Path();
    const std::string program = temp.File("kalvera-update");
    const std::string beside = program + ".ini";
    // Holds a port map line only; finding that line under the per-user path shows that the file
    // beside the program was carried over.
    const std::string kept = "[ПОРТЫ]\r\nCOM200=/dev/pts/9\r\n";
    const TPlaceCase cases[] = {
        {"folder writable", {}, true, true, "beside"},
        {"folder writable, no file yet", {}, false, true, "beside"},
        {"xdg, the file beside carried over", {{"XDG_CONFIG_HOME", tmp + "/xdg"}}, true, false, "xdg"},
        {"home, nothing to carry", {{"HOME", tmp + "/home"}}, false, false, "home"},
        {"forced for tests", {{"KALVERA_UPDATE_INI", "/x/y.ini"}}, true, true, "/x/y.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one folder, so a file left beside the program by the case before would
        // falsify BesideExists. The per-user files stay, and the checks after the loop need the
        // xdg one.
        std::filesystem::remove(beside);
        if (c.BesideExists) temp.Write("kalvera-update.ini", kept);
        TSettingsPlace place;
        // The returned pointer refers into c.Env, which outlives the call; a variable the case
        // does not list reads as unset.
        place.GetEnv = [&c](const char* name) -> const char* {
            const auto found = c.Env.find(name);
            return found == c.Env.end() ? nullptr : found->second.c_str();
        };
        // Only the answer is simulated: the real folder stays writable, so temp.Write works in the
        // cases that answer false too.
        place.FolderWritable = [&](const std::string& folder) {
            EXPECT_EQ(folder, tmp);
            return c.FolderWritable;
        };
        const std::string path = SettingsFilePath(program, place);
        const std::map<std::string, std::string> expected{
            {"beside", beside},
            {"xdg", tmp + "/xdg/kalvera-update/kalvera-update.ini"},
            {"home", tmp + "/home/.config/kalvera-update/kalvera-update.ini"},
        };
        const auto named = expected.find(c.Expected);
        // Expected is either a key of the map or a literal path: "xdg" is looked up, while
        // "/x/y.ini" is no key and is compared as it stands.
        EXPECT_EQ(path, named == expected.end() ? c.Expected : named->second);
        if (named != expected.end() && named->first != "beside") {
            EXPECT_EQ(TIniFile(path).ReadString("ПОРТЫ", "COM200", ""), c.BesideExists ? "/dev/pts/9" : "");
        }
    }
    // The settings folder made in the xdg case must be open to its owner alone (0700). The mask
    // drops the special bits, such as a set-group-ID bit inherited from the parent folder.
    EXPECT_EQ(std::filesystem::status(tmp + "/xdg/kalvera-update").permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    // Once there, the per-user file is the one kept: a later file beside does not replace it.
    temp.Write("kalvera-update.ini", "[ПОРТЫ]\nCOM200=/dev/other\n");
    // A named string, because the callback returns its c_str(), which must stay valid after the
    // callback ends.
    const std::string xdg = tmp + "/xdg";
    TSettingsPlace place;
    place.GetEnv = [&](const char* name) -> const char* {
        return std::string(name) == "XDG_CONFIG_HOME" ? xdg.c_str() : nullptr;
    };
    place.FolderWritable = [](const std::string&) { return false; };
    // "/dev/pts/9" comes from the copy made in the xdg case above, so this check must follow the
    // loop.
    EXPECT_EQ(TIniFile(SettingsFilePath(program, place)).ReadString("ПОРТЫ", "COM200", ""), "/dev/pts/9");
}

TEST(SettingsFilePath, AnInstalledProgramKeepsItsSettingsPerUserEvenWhenItsFolderIsWritable) {
    const test::TTempDir temp("kv-settings-system");
    const std::string xdg = temp.Path() + "/xdg";
    TSettingsPlace place;
    place.GetEnv = [&](const char* name) -> const char* {
        return std::string(name) == "XDG_CONFIG_HOME" ? xdg.c_str() : nullptr;
    };
    // With every folder reported writable, only the program's location can lead to the per-user
    // path.
    place.FolderWritable = [](const std::string&) { return true; };
    const std::string perUser = xdg + "/kalvera-update/kalvera-update.ini";
    for (const char* program : {"/usr/bin/kalvera-update", "/usr/local/bin/kalvera-update", "/bin/kalvera-update"}) {
        SCOPED_TRACE(program);
        EXPECT_EQ(SettingsFilePath(program, place), perUser);
    }
    // "/usr2" begins with the same letters as "/usr" but is another folder, so the location must
    // be matched by whole path components.
    EXPECT_EQ(SettingsFilePath("/usr2/kalvera-update", place), "/usr2/kalvera-update.ini");
}

TEST(SettingsFilePath, ReplacesAnExtension) {
    TSettingsPlace place;
    place.GetEnv = [](const char*) -> const char* { return nullptr; };
    place.FolderWritable = [](const std::string&) { return true; };
    // The dot in the folder name "kv.d" must survive; only the file name's extension is replaced.
    EXPECT_EQ(SettingsFilePath("/opt/kv.d/KRUpdate.exe", place), "/opt/kv.d/KRUpdate.ini");
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time off each other's file.
        Path = std::filesystem::temp_directory_path() /
               ("kv-settings-" + std::to_string(getpid()) + ".ini");
    }
    void TearDown() override { std::filesystem::remove(Path); }
    // The temporary stream replaces the old contents and closes at the end of the statement, so
    // the bytes are there for the next reader.
    void Write(const std::string& bytes) { std::ofstream(Path, std::ios::binary) << bytes; }
    std::string Read() const {
        std::ifstream in(Path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::string Path;
};

TEST_F(SettingsFile, MissingOrGarbageGivesTheDefaults) {
    // The explicit length of 12 keeps the bytes after the embedded zero; without it the string
    // would end after two.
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
    // The file itself is in code page 1251, so it is converted before the comparison with these
    // UTF-8 literals.
    EXPECT_EQ(Cp1251ToUtf8(text),
              "[УСТРОЙСТВО]\r\nНомер=21\r\nФайл=/home/оператор/прошивка.dat\r\n"
              "Порт=(COM3) USB Serial Port\r\n");
    // A new TIniFile makes the values come from the disk and not from the object that wrote them.
    const TSettings back = ReadSettings(TIniFile(Path));
    EXPECT_EQ(back.Number, 21);
    EXPECT_EQ(back.File, "/home/оператор/прошивка.dat");
    EXPECT_EQ(back.Port, "(COM3) USB Serial Port");
}

// A file name from another system (code page 1251 bytes), named by a remote command, as the
// program before wrote it raw into a UTF-8 file, or as a new file takes it: the name, the other
// keys and the port map all come back, start after start.
TEST_F(SettingsFile, FileNameFromAnotherSystemCostsNoOtherKeyThroughTwoRestarts) {
    const std::string name = "/media/\xCF\xF0\xEE\xF8\xE8\xE2\xEA\xE0 1.dat";
    // Section and key names are UTF-8 while the file name is raw 1251 bytes, so no single encoding
    // fits the whole file.
    const std::string legacy = "[УСТРОЙСТВО]\r\nНомер=13\r\nФайл=" + name +
                               "\r\nПорт=(COM200)\r\n[ПОРТЫ]\r\nCOM200=/dev/pts/9\r\n";
    for (const bool fresh : {false, true}) {
        SCOPED_TRACE(fresh ? "new file" : "file of the program before");
        std::filesystem::remove(Path);
        if (fresh) {
            TIniFile ini(Path);
            ASSERT_TRUE(ini.WriteString(TPortMap::Section, "COM200", "/dev/pts/9"));
            ASSERT_EQ(WriteSettings(ini, {13, name, "(COM200)"}), "");
        } else {
            Write(legacy);
        }
        // The first pass rewrites what it read; damage done by that rewrite would show only when
        // the second pass reads the file again.
        for (int restart = 0; restart < 2; ++restart) {
            TIniFile ini(Path);
            const TSettings read = ReadSettings(ini);
            EXPECT_EQ(read.Number, 13);
            EXPECT_EQ(read.File, name);
            EXPECT_EQ(read.Port, "(COM200)");
            EXPECT_EQ(TPortMap(&ini).PathOf(200), "/dev/pts/9");
            ASSERT_EQ(WriteSettings(ini, read), "");
        }
    }
}

// A file the program cannot read (here: grown past 1 MiB), or one the operator made read-only,
// is told of once, at start, and left byte for byte.
TEST_F(SettingsFile, FileThatCannotBeReadOrIsReadOnlyIsToldOfAndLeftAsItIs) {
    std::string big = "[УСТРОЙСТВО]\r\nНомер=13\r\n";
    // One byte over the limit: 1048577. The filler is a comment line, so Номер=13 would still
    // parse if the size were ignored, and -1 shows the file was refused.
    big.resize((1 << 20) + 1, ';');
    const struct {
        const char* Name;
        std::string Bytes;
        std::filesystem::perms Mode;
        int Number;
        const char* Said;
    } cases[] = {
        {"too big", big, std::filesystem::perms(0644), -1, "Ошибка чтения"},
        {"read-only", "[УСТРОЙСТВО]\r\nНомер=13\r\n", std::filesystem::perms(0444), 13, "только для чтения"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Removed first, since a read-only file left behind could refuse the next Write; the mode
        // is likewise set only after writing.
        std::filesystem::remove(Path);
        Write(c.Bytes);
        std::filesystem::permissions(Path, c.Mode);
        TIniFile ini(Path);
        EXPECT_EQ(ReadSettings(ini).Number, c.Number);
        const std::string problem = SettingsReadProblem(ini);
        EXPECT_NE(problem.find(Path), std::string::npos) << problem;
        EXPECT_NE(problem.find(c.Said), std::string::npos) << problem;
        EXPECT_EQ(WriteSettings(ini, {5, "/tmp/a.dat", "(COM2)"}), "") << "said once, at start";
        // EXPECT_TRUE on the comparison keeps a failure from printing a megabyte of text.
        EXPECT_TRUE(Read() == c.Bytes);
    }
    // A file that does not exist is no problem to report.
    EXPECT_EQ(SettingsReadProblem(TIniFile("/nonexistent/kalvera-update.ini")), "");
}

// The operator edits the file while the window runs; the window's end writes only what the
// window changed.
TEST_F(SettingsFile, AnEditMadeWhileTheWindowRunsSurvivesItsEnd) {
    Write("[УСТРОЙСТВО]\r\nНомер=13\r\nФайл=/a.dat\r\nПорт=(COM3)\r\n");
    TIniFile ini(Path);
    TSettings chosen = ReadSettings(ini);
    Write("; станция 2\r\n[УСТРОЙСТВО]\r\nНомер=13\r\nФайл=/a.dat\r\nПорт=(COM5)\r\n"
          "[ПОРТЫ]\r\nCOM33=/dev/ttyUSB0\r\n[Станция]\r\nМесто=3\r\n");
    // Only File now differs from what was read. The port in chosen is still (COM3), yet the
    // operator's (COM5) must stay, so a value counts as changed against the earlier reading, not
    // against the file's present contents.
    chosen.File = "/b.dat";
    ASSERT_EQ(WriteSettings(ini, chosen), "");
    EXPECT_EQ(Read(), "; станция 2\r\n[УСТРОЙСТВО]\r\nНомер=13\r\nФайл=/b.dat\r\nПорт=(COM5)\r\n"
                      "[ПОРТЫ]\r\nCOM33=/dev/ttyUSB0\r\n[Станция]\r\nМесто=3\r\n");
}

}  // namespace
}  // namespace kv
