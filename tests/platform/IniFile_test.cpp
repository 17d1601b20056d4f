#include "platform/IniFile.h"

#include "platform/Cp1251.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>

namespace kv {
namespace {

namespace fs = std::filesystem;

class IniFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        FFolder = FTemp.Path();
        FPath = (FFolder / "kalvera-update.ini").string();
    }
    static void Put(const fs::path& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Get(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    size_t FilesInFolder() const
    {
        return std::distance(fs::directory_iterator(FFolder), fs::directory_iterator());
    }

    test::TTempDir FTemp{"kv-ini"};
    fs::path FFolder;
    std::string FPath;
};

// The settings as the old program left them, in any case, spacing and comment style.
const std::string cSettings =
    "; settings\n"
    "[Вид]\n"
    "Номер=99\n"
    "\n"
    "[устройство]\n"
    "  НОМЕР  =  13 \n"
    "# the last file\n"
    "файл=/home/оператор/прошивки/Тарис А1.dat\n"
    "Порт = (COM3) USB Serial Port\n"
    "номер=7\n";

std::string WithCrLf(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

TEST_F(IniFileTest, ReadsCp1251AndUtf8FilesAlike)
{
    const std::pair<const char*, std::string> files[] = {
        {"code page 1251, CR LF", Utf8ToCp1251(WithCrLf(cSettings))},
        {"UTF-8, LF", cSettings},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + cSettings},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        Put(FPath, bytes);
        const TIniFile ini(FPath);
        EXPECT_EQ(ini.ReadInteger("УСТРОЙСТВО", "Номер", -1), 13);
        EXPECT_EQ(ini.ReadString("Устройство", "Файл", ""), "/home/оператор/прошивки/Тарис А1.dat");
        EXPECT_EQ(ini.ReadString("УСТРОЙСТВО", "порт", ""), "(COM3) USB Serial Port");
        EXPECT_EQ(ini.ReadString("УСТРОЙСТВО", "Нет", "умолчание"), "умолчание");
        EXPECT_EQ(ini.ReadInteger("Нет", "Номер", -1), -1);
        EXPECT_EQ(ini.ReadSection("УСТРОЙСТВО"),
                  (std::vector<std::string>{"НОМЕР", "файл", "Порт", "номер"}));
    }
}

TEST_F(IniFileTest, MissingFileGivesDefaults)
{
    const TIniFile ini(FPath);
    EXPECT_EQ(ini.ReadInteger("УСТРОЙСТВО", "Номер", -1), -1);
    EXPECT_EQ(ini.ReadString("УСТРОЙСТВО", "Файл", ""), "");
    EXPECT_TRUE(ini.ReadSection("УСТРОЙСТВО").empty());
}

TEST_F(IniFileTest, ReadIntegerTakesOnlyWholeNumbers)
{
    const std::pair<const char*, int> cases[] = {
        {"13", 13}, {"-1", -1}, {"+4", 4}, {"0x1F", 31}, {"$10", 16},
        {"", 555}, {"abc", 555}, {"12abc", 555}, {"1 2", 555}, {"-", 555},
        {"99999999999", 555}, {"0x", 555}, {"--5", 555}, {"0x-5", 555},
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}, {"2147483648", 555},
    };
    for (const auto& [text, expected] : cases) {
        Put(FPath, std::string("[a]\nk=") + text + "\n");
        EXPECT_EQ(TIniFile(FPath).ReadInteger("a", "k", 555), expected) << '"' << text << '"';
    }
}

TEST_F(IniFileTest, GarbageReadsAsEmptyAndIsReplacedOnWrite)
{
    std::string garbage = "\x7F" "ELF\x02\x01\x01";
    garbage += std::string("\0\0[a]\nk=1\n\xFF\xFE", 12);
    Put(FPath, garbage);
    TIniFile ini(FPath);
    EXPECT_EQ(ini.ReadString("a", "k", "none"), "none");
    EXPECT_TRUE(ini.ReadSection("a").empty());

    ASSERT_TRUE(ini.WriteInteger("УСТРОЙСТВО", "Номер", 5)) << ini.LastError();
    EXPECT_EQ(TIniFile(FPath).ReadInteger("УСТРОЙСТВО", "Номер", -1), 5);
}

TEST_F(IniFileTest, WritingKeepsEverythingElseAsItWas)
{
    const std::string original = Utf8ToCp1251(WithCrLf(cSettings));
    Put(FPath, original);
    TIniFile ini(FPath);
    ASSERT_TRUE(ini.WriteInteger("Устройство", "номер", 19)) << ini.LastError();
    ASSERT_TRUE(ini.WriteString("УСТРОЙСТВО", "Скорость", "38400"));
    ASSERT_TRUE(ini.WriteString("Новый", "Ключ", "значение"));
    ASSERT_TRUE(ini.EraseKey("УСТРОЙСТВО", "Порт"));

    const std::string expected =
        "; settings\n"
        "[Вид]\n"
        "Номер=99\n"
        "\n"
        "[устройство]\n"
        "номер=19\n"
        "# the last file\n"
        "файл=/home/оператор/прошивки/Тарис А1.dat\n"
        "номер=7\n"
        "Скорость=38400\n"
        "[Новый]\n"
        "Ключ=значение\n";
    EXPECT_EQ(Get(FPath), Utf8ToCp1251(WithCrLf(expected)));
    EXPECT_EQ(ini.ReadInteger("УСТРОЙСТВО", "Номер", -1), 19);
    EXPECT_EQ(TIniFile(FPath).ReadInteger("УСТРОЙСТВО", "Номер", -1), 19);
}

TEST_F(IniFileTest, WritingChoosesTheEncoding)
{
    struct TCase {
        const char* Name;
        std::string Before;   // empty: no file yet
        std::string Value;
        bool Utf8After;
    };
    const TCase cases[] = {
        {"new file, Russian value", "", "Порт №1", false},
        {"new file, value outside code page 1251", "", "ポート", true},
        {"UTF-8 file stays UTF-8", "[Вид]\nа=б\n", "Порт", true},
        {"code page 1251 file stays so", Utf8ToCp1251("[Вид]\r\nа=б\r\n"), "Порт", false},
        {"code page 1251 file needing more turns UTF-8", Utf8ToCp1251("[Вид]\r\nа=б\r\n"),
         "ポート", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove(FPath);
        if (!c.Before.empty())
            Put(FPath, c.Before);
        TIniFile ini(FPath);
        ASSERT_TRUE(ini.WriteString("УСТРОЙСТВО", "Порт", c.Value)) << ini.LastError();
        const std::string bytes = Get(FPath);
        EXPECT_EQ(IsValidUtf8(bytes), c.Utf8After);
        const TIniFile reread(FPath);
        EXPECT_EQ(reread.ReadString("УСТРОЙСТВО", "Порт", ""), c.Value);
        if (!c.Before.empty()) {
            EXPECT_EQ(reread.ReadString("Вид", "А", ""), "б");
        }
    }
}

TEST_F(IniFileTest, ValuesComeBackExactlyOrAreRefused)
{
    TIniFile ini(FPath);
    for (const std::string value : {" spaced ", "\"quoted\"", "'", "a=b;c", ""}) {
        ASSERT_TRUE(ini.WriteString("s", "k", value));
        EXPECT_EQ(TIniFile(FPath).ReadString("s", "k", "?"), value);
    }
    const std::string before = Get(FPath);
    EXPECT_FALSE(ini.WriteString("s", "k", "two\nlines"));
    EXPECT_FALSE(ini.WriteString("s", "k=x", "v"));
    EXPECT_FALSE(ini.WriteString("s]", "k", "v"));
    EXPECT_FALSE(ini.WriteString("s", " ", "v"));
    EXPECT_FALSE(ini.LastError().empty());
    EXPECT_EQ(Get(FPath), before);
}

TEST_F(IniFileTest, FailedWriteLeavesTheOldFileAndNoDebris)
{
    Put(FPath, "[УСТРОЙСТВО]\nНомер=13\n");
    const std::string before = Get(FPath);

    {   // the disk fills up while the new file is written
        TIniFile ini(FPath);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 40;
        setrlimit(RLIMIT_FSIZE, &small);
        const bool written = ini.WriteString("УСТРОЙСТВО", "Файл", std::string(100, 'x'));
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(written);
        EXPECT_NE(ini.LastError().find(FPath), std::string::npos) << ini.LastError();
        EXPECT_EQ(ini.ReadString("УСТРОЙСТВО", "Файл", "none"), "none");
        EXPECT_EQ(Get(FPath), before);
        EXPECT_EQ(FilesInFolder(), 1u);
    }
    {   // a folder stands where the file should be
        const fs::path folder = FFolder / "taken.ini";
        fs::create_directory(folder);
        TIniFile ini(folder.string());
        EXPECT_FALSE(ini.WriteInteger("a", "b", 1));
        EXPECT_TRUE(fs::is_directory(folder));
        EXPECT_EQ(FilesInFolder(), 2u);
    }
    {   // the parent is a regular file
        TIniFile ini(FPath + "/inner.ini");
        EXPECT_FALSE(ini.WriteInteger("a", "b", 1));
        EXPECT_FALSE(ini.LastError().empty());
        EXPECT_EQ(Get(FPath), before);
    }
}

}  // namespace
}  // namespace kv
