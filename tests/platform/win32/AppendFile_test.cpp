// The record file on Windows: a torn last line skipped and ended before the next record, the
// move aside at the bound (also while a reader holds the file open), and writers on several
// threads, each with its own handle, whose records come out whole and once.
#include "platform/AppendFile.h"
#include "platform/win32/WideText.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <thread>

namespace kv::test {
namespace {

using Lines = std::vector<std::string>;

TEST(AppendFileWin32, ATornLastLineIsSkippedAndTheNextRecordStaysWhole) {
    TTempDir dir;
    const TAppendPlace place{dir.File("journal.jsonl"), dir.File("journal.1.jsonl"), 1 << 20};
    dir.Write("journal.jsonl", std::string("first\r\nsecond\n{\"time\""));
    EXPECT_EQ(ReadRecordLines(place.Path).Lines, (Lines{"first", "second"}));
    EXPECT_EQ(AppendRecord(place, "third"), "");
    EXPECT_EQ(ReadRecordLines(place.Path).Lines, (Lines{"first", "second", "{\"time\"", "third"}));
    EXPECT_NE(AppendRecord({dir.File("missing\\journal.jsonl"), dir.File("missing\\j.1"), 100}, "x"), "");
}

TEST(AppendFileWin32, AtItsBoundTheFileMovesAsideUnderAnOpenReader) {
    TTempDir dir;
    const TAppendPlace place{dir.File("journal.jsonl"), dir.File("journal.1.jsonl"), 100};
    ASSERT_EQ(AppendRecord(place, std::string(40, 'a')), "");
    const HANDLE reader = CreateFileW(WideText(place.Path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    ASSERT_EQ(AppendRecord(place, std::string(40, 'b')), "");
    ASSERT_EQ(AppendRecord(place, std::string(40, 'c')), "");
    CloseHandle(reader);
    EXPECT_EQ(ReadRecordLines(place.OlderPath).Lines, (Lines{std::string(40, 'a'), std::string(40, 'b')}));
    EXPECT_EQ(ReadRecordLines(place.Path).Lines, Lines{std::string(40, 'c')});
}

TEST(AppendFileWin32, WritersOnThreadsLeaveEveryRecordOnceAndWhole) {
    TTempDir dir;
    const TAppendPlace place{dir.File("journal.jsonl"), dir.File("journal.1.jsonl"), 16u << 20};
    constexpr int cWriters = 3, cRecords = 200;
    std::vector<std::thread> threads;
    for (int w = 0; w < cWriters; ++w)
        threads.emplace_back([&, w] {
            for (int n = 0; n < cRecords; ++n) {
                const std::string record = std::to_string(w) + "/" + std::to_string(n) + " " +
                                           std::string((n * 977) % 6000, static_cast<char>('a' + w));
                ASSERT_EQ(AppendRecord(place, record), "");
            }
        });
    for (std::thread& t : threads) t.join();
    std::map<std::string, int> seen;
    for (const std::string& line : ReadRecordLines(place.Path).Lines) {
        const size_t space = line.find(' ');
        ASSERT_NE(space, std::string::npos);
        const std::string id = line.substr(0, space);
        const int n = std::stoi(id.substr(id.find('/') + 1));
        ASSERT_EQ(line.substr(space + 1), std::string((n * 977) % 6000, static_cast<char>('a' + (id[0] - '0'))));
        ++seen[id];
    }
    EXPECT_EQ(seen.size(), size_t{cWriters * cRecords});
    for (const auto& [id, count] : seen) EXPECT_EQ(count, 1) << id;
}

}  // namespace
}  // namespace kv::test
