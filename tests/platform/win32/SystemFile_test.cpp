// Files on Windows: UTF-8 names reach the system as UTF-16 (a Cyrillic name is that name on the
// disk, not its bytes read in the ANSI code page), the settings file's replace leaves the old or
// the new file and no temporary sibling (nor its lock file), writers side by side take turns,
// failures are told in the system's words, and what is not a file on a disk is refused.
#include "platform/SafeFile.h"
#include "platform/SystemFile.h"
#include "platform/win32/SystemErrorText.h"
#include "platform/win32/WideText.h"
#include "support/TempDir.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

using namespace kv;

namespace {

std::vector<std::wstring> Names(const std::string& folder) {
    std::vector<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(WideText(folder)))
        names.push_back(entry.path().filename().wstring());
    return names;
}

std::string Put(const std::string& path, const std::string& bytes) {
    return UpdateSafeFile(path, 1 << 20, [&](const TFileContent&, std::string&) { return std::optional(bytes); });
}

}  // namespace

TEST(SystemFile, ACyrillicNameIsWrittenAndReadAsItself) {
    test::TTempDir dir;
    const std::string path = dir.Path() + "\\папка-прошивок";
    ASSERT_TRUE(CreateDirectoryW(WideText(path).c_str(), nullptr));
    const std::string file = path + "\\прошивка.dat";
    {
        TFileWriter writer;
        ASSERT_EQ(writer.Create(file), "");
        ASSERT_EQ(writer.Write("abc"), "");
        ASSERT_EQ(writer.Write("def"), "");
    }
    EXPECT_EQ(Names(path), std::vector<std::wstring>{L"прошивка.dat"});
    TFileReader reader;
    ASSERT_TRUE(reader.Open(file));
    EXPECT_EQ(reader.Size(), 6u);
    char tail[3];
    ASSERT_TRUE(reader.ReadAt(tail, 3, 3));
    EXPECT_EQ(std::string(tail, 3), "def");
    EXPECT_FALSE(reader.ReadAt(tail, 3, 4));  // the file ends first
}

TEST(SystemFile, FoldersAndMissingFilesAreNotRead) {
    test::TTempDir dir;
    TFileReader folder, missing;
    EXPECT_FALSE(folder.Open(dir.Path()));
    EXPECT_FALSE(missing.Open(dir.Path() + "\\нет.dat"));
    TFileWriter writer;
    EXPECT_EQ(writer.Create(dir.Path() + "\\нет-папки\\x.txt"), SystemErrorText(ERROR_PATH_NOT_FOUND));
}

TEST(SafeFile, ReplaceLeavesTheNewFileOnlyUnderItsCyrillicName) {
    test::TTempDir dir;
    const std::string path = dir.Path() + "\\настройки.ini";
    ASSERT_EQ(Put(path, "[А]\r\nб=1\r\n"), "");  // no file yet: moved into place
    ASSERT_EQ(Put(path, "[А]\r\nб=2\r\n"), "");  // over the old one
    const TFileContent read = ReadSafeFile(path, 1 << 20);
    EXPECT_EQ(read.Error, "");
    EXPECT_EQ(read.Bytes, "[А]\r\nб=2\r\n");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::wstring>{L"настройки.ini"});  // no lock file either
}

TEST(SafeFile, WritersSideBySideEachSeeTheOthersWork) {
    test::TTempDir dir;
    const std::string path = dir.Path() + "\\k.ini";
    constexpr int cWriters = 4, cEach = 25;
    std::vector<std::thread> writers;
    std::atomic<int> failed = 0;
    for (int w = 0; w < cWriters; ++w)
        writers.emplace_back([&] {
            for (int i = 0; i < cEach; ++i)
                if (!UpdateSafeFile(path, 1 << 20, [](const TFileContent& now, std::string&) {
                        return std::optional(now.Bytes + "x");
                    }).empty())
                    ++failed;
        });
    for (std::thread& t : writers) t.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(ReadSafeFile(path, 1 << 20).Bytes.size(), size_t(cWriters * cEach));
    EXPECT_EQ(Names(dir.Path()), std::vector<std::wstring>{L"k.ini"});
}

TEST(SafeFile, ARefusalIsToldInTheSystemsWords) {
    test::TTempDir dir;
    const std::string path = dir.Path() + "\\k.ini";
    ASSERT_EQ(Put(path, "x"), "");
    const std::string busy = path + ".kvlock";
    const HANDLE other = CreateFileW(WideText(busy).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     CREATE_NEW, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Put(path, "y"), "файл занят другой программой");  // after the lock's wait
    CloseHandle(other);
    DeleteFileW(WideText(busy).c_str());
    ASSERT_TRUE(SetFileAttributesW(WideText(path).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(Put(path, "y"), SystemErrorText(ERROR_ACCESS_DENIED));
    EXPECT_EQ(Names(dir.Path()), std::vector<std::wstring>{L"k.ini"});
    SetFileAttributesW(WideText(path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(SystemErrorText, TheSystemsTextOnOneLineWithoutItsPeriod) {
    const std::string text = SystemErrorText(ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_NE(text.back(), '.') << text;
}

TEST(SafeFile, AStaleTemporaryFileGoesAHeldOneStays) {
    test::TTempDir dir;
    const std::string path = dir.Path() + "\\k.ini";
    const std::wstring stale = WideText(path + ".kvtmp-1-0");
    const std::wstring held = WideText(path + ".kvtmp-2-0");
    CloseHandle(CreateFileW(stale.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    const HANDLE writer = CreateFileW(held.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    ASSERT_EQ(Put(path, "x"), "");
    EXPECT_EQ(GetFileAttributesW(stale.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW(held.c_str()), INVALID_FILE_ATTRIBUTES);
    CloseHandle(writer);
}

TEST(SafeFile, MissingIsEmptyAFolderIsAnError) {
    test::TTempDir dir;
    EXPECT_EQ(ReadSafeFile(dir.Path() + "\\нет.ini", 1 << 20).Error, "");
    EXPECT_FALSE(ReadSafeFile(dir.Path() + "\\нет.ini", 1 << 20).Exists);
    EXPECT_NE(ReadSafeFile(dir.Path(), 1 << 20).Error, "");
    EXPECT_NE(Put(dir.Path() + "\\нет-папки\\k.ini", "x"), "");
}
