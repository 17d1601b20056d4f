#include "platform/IniFile.h"

#include "platform/Cp1251.h"
#include "platform/SafeFile.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <random>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <thread>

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

// Whatever such a file holds stays for the operator to look at: nothing is written over it.
TEST_F(IniFileTest, FileThatCannotBeReadIsNeverWrittenOver)
{
    std::string binary = "\x7F" "ELF\x02\x01\x01";
    binary += std::string("\0\0[a]\nk=1\n\xFF\xFE", 12);
    std::string oversized = "[a]\r\nk=1\r\n";
    while (oversized.size() <= (1u << 20))
        oversized += "; filler line of a file that has grown too big for settings\r\n";
    const struct {
        const char* Name;
        std::string Bytes;
        bool OtherUserCannotRead;
    } cases[] = {
        {"not text", binary, false},
        {"bigger than 1 MiB", oversized, false},
        {"no permission", "[a]\nk=1\n", true},
    };
    chmod(FFolder.c_str(), 0755);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Put(FPath, c.Bytes);
        chmod(FPath.c_str(), c.OtherUserCannotRead ? 0000 : 0666);
        const int held = test::RunAsOtherUser([this] {
            TIniFile ini(FPath);
            if (ini.ReadString("a", "k", "none") != "none" || ini.ReadError().find(FPath) == std::string::npos)
                return 1;
            if (ini.WriteInteger("УСТРОЙСТВО", "Номер", 5) || ini.LastError() != ini.ReadError())
                return 2;
            return 0;
        });
        EXPECT_EQ(held, 0);
        EXPECT_EQ(Get(FPath), c.Bytes);
        EXPECT_EQ(FilesInFolder(), 1u);
    }
    const fs::path fifo = FFolder / "fifo.ini";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    TIniFile ini(fifo.string());
    EXPECT_FALSE(ini.ReadError().empty());
    EXPECT_FALSE(ini.WriteInteger("a", "k", 1));
    EXPECT_TRUE(fs::is_fifo(fifo));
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

// A file name from another system (code page 1251 bytes), or one with a line break, costs
// nothing: the file stays readable in its encoding and the value comes back byte for byte.
TEST_F(IniFileTest, AnyValueComesBackExactlyOnlyBadNamesAreRefused)
{
    const std::string values[] = {
        " spaced ", "\"quoted\"", "'", "a=b;c", "", "100%",
        "/home/\xCF\xF0\xEE\xF8\xE8\xE2\xEA\xE0.dat", "/tmp/ок-\xFF\xFE", "two\nlines\r",
        std::string("nul\0byte", 8), "@Bytes(x)", "@Bytes(%zz)", "@Bytes(",
    };
    for (const std::string& before : {std::string(), Utf8ToCp1251("[Вид]\r\nа=б\r\n"),
                                      std::string("[Вид]\nа=б\n")}) {
        fs::remove(FPath);
        if (!before.empty())
            Put(FPath, before);
        TIniFile ini(FPath);
        for (const std::string& value : values) {
            SCOPED_TRACE(testing::PrintToString(value));
            ASSERT_TRUE(ini.WriteString("s", "k", value)) << ini.LastError();
            EXPECT_EQ(ini.ReadString("s", "k", "?"), value);
            const TIniFile reread(FPath);
            EXPECT_EQ(reread.ReadString("s", "k", "?"), value);
            EXPECT_EQ(reread.ReadString("Вид", "а", "?"), before.empty() ? "?" : "б");
            if (!before.empty()) {
                EXPECT_EQ(IsValidUtf8(Get(FPath)), IsValidUtf8(before)) << "the encoding is kept";
            }
        }
    }
    TIniFile ini(FPath);
    const std::string before = Get(FPath);
    EXPECT_FALSE(ini.WriteString("s", "k=x", "v"));
    EXPECT_FALSE(ini.WriteString("s]", "k", "v"));
    EXPECT_FALSE(ini.WriteString("s", " ", "v"));
    EXPECT_FALSE(ini.WriteString("s", "two\nlines", "v"));
    EXPECT_FALSE(ini.WriteString("\xCF\xF0", "k", "v"));
    EXPECT_FALSE(ini.WriteString(std::string("s\0x", 3), "k", "v"));
    EXPECT_FALSE(ini.WriteString("s", std::string("k\0", 2), "v"));
    EXPECT_FALSE(ini.LastError().empty());
    EXPECT_EQ(Get(FPath), before);
    EXPECT_EQ(TIniFile(FPath).ReadError(), "");
}

// What the file was read in is what it is written in, and what it is read in next time.
TEST_F(IniFileTest, EncodingOnceDecidedIsRecognisedOnTheNextRead)
{
    const struct {
        const char* Name;
        std::string Before;
        std::string Value;
    } cases[] = {
        // "РІ" in code page 1251 is the valid UTF-8 of "в"
        {"new file, code page 1251 bytes that look like UTF-8", "", "РІ"},
        {"ASCII file", "[s]\r\nk=1\r\n", "РЎРѕ"},
        {"code page 1251 file", Utf8ToCp1251("[Вид]\r\nа=б\r\n"), "РІ"},
        {"code page 1251 file turning UTF-8", Utf8ToCp1251("; charset=windows-1251\r\nа=б\r\n"), "ポ"},
        {"UTF-8 file with one bad line", "[Вид]\nа=б\nфайл=\xCF\xF0\xEE\nв=г\n", "д"},
        {"UTF-8 file left with as many bad lines as good", "[s]\nk=ё\n[Вид]\nа=б\nx=\xCF\ny=\xCF\xF0\n", "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove(FPath);
        if (!c.Before.empty())
            Put(FPath, c.Before);
        const TIniFile original(FPath);
        TIniFile ini(FPath);
        ASSERT_TRUE(ini.WriteString("s", "k", c.Value)) << ini.LastError();
        for (int rewrite = 0; rewrite < 2; ++rewrite) {
            const TIniFile reread(FPath);
            EXPECT_EQ(reread.ReadString("s", "k", ""), c.Value);
            for (const std::string section : {"s", "Вид"}) {
                for (const std::string& key : original.ReadSection(section)) {
                    if (section != "s" || key != "k") {
                        EXPECT_EQ(reread.ReadString(section, key, "?"), original.ReadString(section, key, "!"))
                            << key;
                    }
                }
            }
            ASSERT_TRUE(TIniFile(FPath).WriteString("t", "n", std::to_string(rewrite)));
        }
    }
}

TEST_F(IniFileTest, TheFilesLastLineEndIsKept)
{
    for (const std::string lineEnd : {"\n", "\r\n"}) {
        for (const std::string& tail : {std::string(), std::string("\r"), lineEnd}) {
            SCOPED_TRACE(testing::PrintToString(tail + "|" + lineEnd));
            Put(FPath, "[s]" + lineEnd + "k=1" + tail);
            TIniFile ini(FPath);
            EXPECT_EQ(ini.ReadString("s", "k", ""), "1");
            ASSERT_TRUE(ini.WriteString("s", "k", "2"));
            ASSERT_TRUE(TIniFile(FPath).WriteString("s", "n", "3"));
            EXPECT_EQ(Get(FPath), "[s]" + lineEnd + "k=2" + lineEnd + "n=3" + tail);
        }
    }
}

// A value ending in CR, as another program may leave it (the CR before the last one of a file
// that ends in CR, or before CR LF), keeps it when a later write moves what follows its line.
TEST_F(IniFileTest, ValueEndingInCrKeepsItWhenTheFileIsWrittenAgain)
{
    const struct {
        const char* Name;
        std::string Before;
        bool Erase;  // the write removes key "k" instead of adding it
    } cases[] = {
        {"LF file, a key added after it", "[s]\nj=abc\r\r", false},
        {"CR LF file, the key after it removed", "[s]\r\nj=abc\r\r\nk=1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Put(FPath, c.Before);
        ASSERT_EQ(TIniFile(FPath).ReadString("s", "j", ""), "abc\r");
        TIniFile ini(FPath);
        ASSERT_TRUE(c.Erase ? ini.EraseKey("s", "k") : ini.WriteString("s", "k", "1")) << ini.LastError();
        EXPECT_EQ(TIniFile(FPath).ReadString("s", "j", ""), "abc\r") << testing::PrintToString(Get(FPath));
    }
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
    {   // the folder does not let this user replace the file
        chmod(FFolder.c_str(), 0555);
        chmod(FPath.c_str(), 0666);
        const int held = test::RunAsOtherUser([this] {
            TIniFile ini(FPath);
            if (!ini.ReadError().empty() || ini.WriteInteger("УСТРОЙСТВО", "Номер", 5))
                return 1;
            return ini.LastError().find(FPath) == std::string::npos ? 2 : 0;
        });
        chmod(FFolder.c_str(), 0700);
        EXPECT_EQ(held, 0);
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

// The window reads the file at start and saves at its end; meanwhile the flasher entered a port
// and the operator added a section of their own. Each save changes only its own key.
TEST_F(IniFileTest, WritersKeepWhatOthersWroteSinceTheyReadTheFile)
{
    Put(FPath, "; the station's settings\n[УСТРОЙСТВО]\nНомер=13\nПорт=(COM3)\n");
    TIniFile window(FPath);
    TIniFile flasher(FPath);
    ASSERT_TRUE(flasher.WriteString("ПОРТЫ", "COM33", "/dev/serial/by-id/usb-1")) << flasher.LastError();
    Put(FPath, Get(FPath) + "[Моё]\nзаметка=не трогать\n");
    EXPECT_TRUE(window.WriteString("УСТРОЙСТВО", "Порт", "(COM3)")) << "unchanged: nothing to write";
    ASSERT_TRUE(window.WriteInteger("УСТРОЙСТВО", "Номер", 21)) << window.LastError();
    EXPECT_EQ(Get(FPath), "; the station's settings\n[УСТРОЙСТВО]\nНомер=21\nПорт=(COM3)\n"
                          "[ПОРТЫ]\nCOM33=/dev/serial/by-id/usb-1\n[Моё]\nзаметка=не трогать\n");
    EXPECT_EQ(window.ReadString("ПОРТЫ", "COM33", "none"), "none") << "reads keep the view from the start";
}

// Writers in parallel (threads here; programs alike): each one's keys are all there at the end.
TEST_F(IniFileTest, ParallelWritersLoseNoKey)
{
    constexpr int cWriters = 4;
    constexpr int cWrites = 25;
    std::vector<std::thread> writers;
    for (int w = 0; w < cWriters; ++w)
        writers.emplace_back([this, w] {
            TIniFile ini(FPath);
            for (int i = 1; i <= cWrites; ++i)
                EXPECT_TRUE(ini.WriteInteger("s", "k" + std::to_string(w) + "-" + std::to_string(i), i))
                    << ini.LastError();
        });
    for (std::thread& writer : writers)
        writer.join();
    const TIniFile ini(FPath);
    EXPECT_EQ(ini.ReadSection("s").size(), size_t(cWriters * cWrites));
    EXPECT_EQ(FilesInFolder(), 1u);
}

// Another program in the middle of a save (here a thread, held inside its change) keeps the
// lock: the three keys of a save wait for it once and are refused rather than hang; once the
// holder is done, the same write goes through.
TEST_F(IniFileTest, LockHeldForGoodRefusesTheSaveInsteadOfHanging)
{
    Put(FPath, "[s]\nk=1\n");
    TIniFile ini(FPath);
    std::promise<void> held, release;
    std::thread holder([&] {
        UpdateSafeFile(FPath, 1 << 20, [&](const TFileContent&, std::string&) -> std::optional<std::string> {
            held.set_value();
            release.get_future().wait();
            return std::nullopt;
        });
    });
    held.get_future().wait();
    const auto start = std::chrono::steady_clock::now();
    {
        const TIniSave save(&ini);
        for (const char* key : {"a", "b", "c"}) {
            EXPECT_FALSE(ini.WriteInteger("s", key, 2));
            EXPECT_NE(ini.LastError().find("занят"), std::string::npos) << ini.LastError();
        }
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("a save of three keys under a held lock: %.1f s (one wait is %.1f s)\n", took.count(),
                std::chrono::duration<double>(cLockWait).count());
    EXPECT_EQ(Get(FPath), "[s]\nk=1\n");
    release.set_value();
    holder.join();
    EXPECT_TRUE(ini.WriteInteger("s", "k", 2)) << ini.LastError();
    EXPECT_EQ(FilesInFolder(), 1u) << "the lock file goes with the save";
}

// A user who may read the settings and their folder but not write them takes no lock a save
// waits for: the folder's and the file's (a read lock) are not the save's, and the lock file
// beside the file, there while a save runs, is not open to them.
TEST_F(IniFileTest, AUserWhoMayNotWriteTheFileCannotStallASave)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    Put(FPath, "[s]\nk=1\n");
    chmod(FFolder.c_str(), 0755);
    chmod(FPath.c_str(), 0644);
    const std::string lockFile = FPath + ".kvlock";
    std::promise<void> held, release;
    std::thread save([&] {
        UpdateSafeFile(FPath, 1 << 20, [&](const TFileContent&, std::string&) -> std::optional<std::string> {
            held.set_value();
            release.get_future().wait();
            return std::nullopt;
        });
    });
    held.get_future().wait();
    EXPECT_EQ(test::RunAsOtherUser([&] {
        return open(lockFile.c_str(), O_RDONLY) < 0 && errno == EACCES ? 0 : 1;
    }), 0) << "the lock file of a running save";
    release.set_value();
    save.join();

    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    std::thread other([&] {
        test::RunAsOtherUser([&] {
            const int folder = open(FFolder.c_str(), O_RDONLY | O_DIRECTORY);
            const int file = open(FPath.c_str(), O_RDONLY);
            struct flock whole {};
            whole.l_type = F_RDLCK;
            const bool took = flock(folder, LOCK_EX) == 0 && flock(file, LOCK_SH) == 0
                && fcntl(file, F_OFD_SETLK, &whole) == 0;
            const char told = took && open(lockFile.c_str(), O_RDWR | O_CREAT, 0666) < 0 ? 'y' : 'n';
            char byte = 0;
            if (write(ready[1], &told, 1) != 1 || read(done[0], &byte, 1) < 0)
                return 1;
            return 0;
        });
    });
    char told = 0;
    ASSERT_EQ(read(ready[0], &told, 1), 1);
    EXPECT_EQ(told, 'y') << "every lock it could take held, no lock file made";
    TIniFile ini(FPath);
    EXPECT_TRUE(ini.WriteInteger("s", "k", 2)) << ini.LastError();
    EXPECT_EQ(write(done[1], "x", 1), 1);
    other.join();
    for (int fd : {ready[0], ready[1], done[0], done[1]})
        close(fd);
    EXPECT_EQ(Get(FPath), "[s]\nk=2\n");
}

// In a folder others may write (sticky as /tmp is, or not), another user's settings file, or a
// folder of theirs on the way, may have been left there for this program: it is refused as a
// planted link is, and never written. This user's and root's own are used; so is another user's
// file in a folder only they may write (their home).
TEST_F(IniFileTest, AnotherUsersFileInAFolderOthersMayWriteIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "planting a file of another user needs root";
    const std::string planted = "[ПОРТЫ]\nCOM1=/dev/pts/9\n";
    const struct {
        const char* Name;
        mode_t FolderMode;
        bool FolderOfOther;  // the file lies in a folder "cfg" of the other user
        bool FileOfOther;
        bool Refused;
    } cases[] = {
        {"another user's file in a sticky folder", 01777, false, true, true},
        {"another user's file in a world-writable folder", 0777, false, true, true},
        {"another user's folder in a sticky folder", 01777, true, true, true},
        {"root's own file in a sticky folder", 01777, false, false, false},
        {"another user's file in their own folder", 0755, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(FFolder / "cfg");
        fs::remove(FPath);
        chmod(FFolder.c_str(), c.FolderMode);
        const std::string path = c.FolderOfOther ? (FFolder / "cfg" / "kalvera-update.ini").string() : FPath;
        if (c.FolderOfOther) {
            ASSERT_EQ(mkdir((FFolder / "cfg").c_str(), 0755), 0);
            ASSERT_EQ(chown((FFolder / "cfg").c_str(), 65534, 65534), 0);
        }
        const auto plant = [&] {
            Put(path, planted);
            return chmod(path.c_str(), 0666) == 0 ? 0 : 1;
        };
        ASSERT_EQ(c.FileOfOther ? test::RunAsOtherUser(plant) : plant(), 0);
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadString("ПОРТЫ", "COM1", "none"), c.Refused ? "none" : "/dev/pts/9");
        EXPECT_EQ(ini.ReadError().find("другого пользователя в общей папке") != std::string::npos, c.Refused)
            << ini.ReadError();
        EXPECT_EQ(ini.WriteInteger("УСТРОЙСТВО", "Номер", 3), !c.Refused) << ini.LastError();
        if (c.Refused)
            EXPECT_EQ(Get(path), planted);
    }

    // A lock file planted beside root's own file: the save is refused by it, not made through it.
    fs::remove_all(FFolder / "cfg");
    chmod(FFolder.c_str(), 01777);
    Put(FPath, "[s]\nk=1\n");
    ASSERT_EQ(test::RunAsOtherUser([&] {
        return open((FPath + ".kvlock").c_str(), O_RDWR | O_CREAT, 0666) >= 0 ? 0 : 1;
    }), 0);
    TIniFile ini(FPath);
    EXPECT_FALSE(ini.WriteInteger("s", "k", 2));
    EXPECT_NE(ini.LastError().find("файл блокировки другого пользователя"), std::string::npos) << ini.LastError();
    EXPECT_EQ(Get(FPath), "[s]\nk=1\n");
}

// A save keeps who may use the file: root saving a user's file leaves it theirs, owner, group
// and mode; a user who could not keep the owner (only root may give a file away) refuses the
// save and says so, rather than take the file over and shut its owner or group out.
TEST_F(IniFileTest, ASaveKeepsTheFilesOwnerGroupAndModeOrIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    constexpr uid_t cOther = 65534;
    const struct {
        const char* Name;
        uid_t Owner;
        mode_t Mode, FolderMode;
        bool SavedByOther;
        bool Refused;
    } cases[] = {
        {"root saves a user's private file in the user's folder", cOther, 0600, 0700, false, false},
        {"root saves a file of the user's group", 0, 0640, 0770, false, false},
        {"a group member saves another's group file in the group's folder", 0, 0664, 0775, true, true},
    };
    chmod(FFolder.c_str(), 0755);
    const fs::path folder = FFolder / "home";  // not in /tmp itself, which anybody may write
    const std::string path = (folder / "kalvera-update.ini").string();
    fs::create_directory(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Put(path, "[s]\nk=1\n");
        ASSERT_EQ(chown(path.c_str(), c.Owner, cOther), 0);
        ASSERT_EQ(chmod(path.c_str(), c.Mode), 0);
        ASSERT_EQ(chown(folder.c_str(), c.Owner, cOther), 0);
        ASSERT_EQ(chmod(folder.c_str(), c.FolderMode), 0);
        std::string error;
        const auto save = [&] {
            TIniFile ini(path);
            const bool written = ini.WriteInteger("s", "k", 2);
            error = ini.LastError();
            return written ? 0 : 1;
        };
        EXPECT_EQ(c.SavedByOther ? test::RunAsOtherUser(save) : save(), c.Refused ? 1 : 0) << error;
        struct stat after {};
        ASSERT_EQ(stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_uid, c.Owner);
        EXPECT_EQ(after.st_gid, cOther);
        EXPECT_EQ(after.st_mode & 07777, c.Mode);
        EXPECT_EQ(Get(path), c.Refused ? "[s]\nk=1\n" : "[s]\nk=2\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }
}

// The operator's way of keeping a file as it is: read as usual, never replaced, also when it was
// made read-only after the program read it.
TEST_F(IniFileTest, ReadOnlyFileIsReadButNeverReplaced)
{
    const std::string bytes = "[УСТРОЙСТВО]\nНомер=13\n";
    Put(FPath, bytes);
    TIniFile before(FPath);
    chmod(FPath.c_str(), 0444);
    TIniFile ini(FPath);
    EXPECT_TRUE(ini.ReadOnly());
    EXPECT_FALSE(before.ReadOnly());
    EXPECT_EQ(ini.ReadInteger("УСТРОЙСТВО", "Номер", -1), 13);
    EXPECT_EQ(ini.ReadError(), "");
    for (TIniFile* writer : {&ini, &before}) {
        EXPECT_FALSE(writer->WriteInteger("УСТРОЙСТВО", "Номер", 5));
        EXPECT_NE(writer->LastError().find(FPath), std::string::npos) << writer->LastError();
        EXPECT_NE(writer->LastError().find("только для чтения"), std::string::npos) << writer->LastError();
    }
    EXPECT_EQ(Get(FPath), bytes);
    EXPECT_EQ(fs::status(FPath).permissions(), fs::perms(0444));
}

// In a folder other users can write, the file can be swapped for a link after it was read. A
// link of another user is neither followed nor written through; the user's own (or root's) is.
TEST_F(IniFileTest, AnotherUsersLinkIsNotFollowed)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "planting a link of another user needs root";
    const test::TTempDir elsewhere("kv-ini-victim");
    const std::string victim = elsewhere.Write("victim.ini", "[УСТРОЙСТВО]\nНомер=1\n");
    const std::string victimFolder = elsewhere.File("settings");
    fs::create_directory(victimFolder);
    chmod(FFolder.c_str(), 0777);  // a shared station folder
    const struct {
        const char* Name;
        const char* Link;    // planted in the shared folder
        std::string Target;
        std::string Path;    // the settings file's path
        bool Foreign;
    } cases[] = {
        {"file swapped for another user's link", "kalvera-update.ini", victim, FPath, true},
        {"folder on the way is another user's link", "cfg", victimFolder,
         FFolder.string() + "/cfg/kalvera-update.ini", true},
        {"the user's own link is followed", "kalvera-update.ini", victim, FPath, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string link = FFolder.string() + "/" + c.Link;
        fs::remove(link);
        Put(victim, "[УСТРОЙСТВО]\nНомер=1\n");
        if (c.Path == FPath)
            Put(FPath, "[УСТРОЙСТВО]\nНомер=7\n");
        TIniFile ini(c.Path);  // read before the swap
        const auto plant = [&] {
            unlink(link.c_str());
            return symlink(c.Target.c_str(), link.c_str()) == 0 ? 0 : 1;
        };
        ASSERT_EQ(c.Foreign ? test::RunAsOtherUser(plant) : plant(), 0);
        EXPECT_EQ(ini.WriteInteger("УСТРОЙСТВО", "Номер", 2), !c.Foreign) << ini.LastError();
        EXPECT_EQ(TIniFile(c.Path).ReadInteger("УСТРОЙСТВО", "Номер", -1), c.Foreign ? -1 : 2);
        EXPECT_EQ(Get(victim), c.Foreign ? "[УСТРОЙСТВО]\nНомер=1\n" : "[УСТРОЙСТВО]\nНомер=2\n");
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_TRUE(fs::is_empty(victimFolder));
        if (c.Foreign) {
            EXPECT_NE(TIniFile(c.Path).ReadError(), "") << "the link is not read through either";
        }
    }
}

// A save killed at any moment leaves the old file or the new one, and no temporary file is
// left once the next save is done.
TEST_F(IniFileTest, KilledSavesLeaveNoTemporaryFiles)
{
    Put(FPath, "[s]\nk=0\n");
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TIniFile ini(FPath);
            for (int i = 1;; ++i)
                ini.WriteInteger("s", "k", i);
        }
        usleep(500 + random() % 4000);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        EXPECT_FALSE(TIniFile(FPath).ReadString("s", "k", "").empty());
    }
    std::printf("files beside the settings after 40 killed saves: %zu\n", FilesInFolder() - 1);
    ASSERT_TRUE(TIniFile(FPath).WriteInteger("s", "k", -1));
    EXPECT_EQ(FilesInFolder(), 1u);
}

}  // namespace
}  // namespace kv
