// The record file on a POSIX system: a torn last line is skipped and never spoils the next
// record, the file moves aside at its bound, what cannot be written says why at once, and
// writers in several processes, killed at any moment, leave every record they finished once
// and whole.
#include "platform/AppendFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

namespace kv::test {
namespace {

using Lines = std::vector<std::string>;

TAppendPlace PlaceIn(const TTempDir& dir, uint64_t bound = 16u << 20) {
    return TAppendPlace{dir.File("journal.jsonl"), dir.File("journal.1.jsonl"), bound};
}

TEST(AppendFile, ATornLastLineIsSkippedAndTheNextRecordStaysWhole) {
    TTempDir dir;
    const TAppendPlace place = PlaceIn(dir);
    dir.Write("journal.jsonl", std::string("first\r\n\nsecond\n{\"time\":\"2027-01"));
    EXPECT_EQ(ReadRecordLines(place.Path).Lines, (Lines{"first", "second"}));
    EXPECT_EQ(AppendRecord(place, "third"), "");
    EXPECT_EQ(AppendRecord(place, "fourth"), "");
    // The torn line is a line of its own now, which the journal's reader passes over.
    EXPECT_EQ(ReadRecordLines(place.Path).Lines,
              (Lines{"first", "second", "{\"time\":\"2027-01", "third", "fourth"}));
}

TEST(AppendFile, AtItsBoundTheFileMovesAsideAndTheRecordStartsANewOne) {
    TTempDir dir;
    const TAppendPlace place = PlaceIn(dir, 100);
    Lines all;
    for (int i = 0; i < 10; ++i) {
        all.push_back("record " + std::to_string(i) + std::string(20, 'x'));  // 30 bytes a line
        ASSERT_EQ(AppendRecord(place, all.back()), "");
        EXPECT_LE(std::filesystem::file_size(place.Path), place.Bound);
    }
    // Three records fit a file: 0-2, 3-5, 6-8 moved aside in turn, the last one is 9 alone.
    EXPECT_EQ(ReadRecordLines(place.OlderPath).Lines, Lines(all.begin() + 6, all.begin() + 9));
    EXPECT_EQ(ReadRecordLines(place.Path).Lines, Lines{all.back()});
}

TEST(AppendFile, WhatCannotTakeARecordSaysWhyAtOnce) {
    TTempDir dir;
    const std::string target = dir.Write("elsewhere", std::string("kept\n"));
    std::filesystem::create_symlink(target, dir.File("link.jsonl"));
    std::filesystem::create_directory(dir.File("folder.jsonl"));
    const std::string readOnly = dir.Write("read-only.jsonl", std::string(""));
    chmod(readOnly.c_str(), 0444);
    for (const std::string name : {"missing/journal.jsonl", "link.jsonl", "folder.jsonl", "read-only.jsonl"}) {
        SCOPED_TRACE(name);
        const TAppendPlace place{dir.File(name), dir.File(name + ".1"), 1 << 20};
        if (name == "read-only.jsonl" && geteuid() == 0) continue;  // root writes anyway
        EXPECT_NE(AppendRecord(place, "record"), "");
    }
    EXPECT_EQ(ReadRecordLines(target).Lines, Lines{"kept"}) << "no record through a link";
    EXPECT_NE(ReadRecordLines(dir.File("folder.jsonl")).Error, "");
    EXPECT_FALSE(ReadRecordLines(dir.File("missing/journal.jsonl")).Exists);
}

// A writer process: appends records "<writer>/<life>/<n>" padded to various lengths, and tells
// each one it finished on its pipe.
pid_t StartWriter(const TAppendPlace& place, int writer, int life, int& pipeOut) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        for (uint32_t n = 0;; ++n) {
            const std::string id = std::to_string(writer) + "/" + std::to_string(life) + "/" + std::to_string(n);
            const std::string record = id + " " + std::string((n * 977) % 6000, 'a' + writer);
            if (!AppendRecord(place, record).empty()) _exit(3);
            if (write(fds[1], &n, sizeof n) != sizeof n) _exit(4);
        }
    }
    close(fds[1]);
    pipeOut = fds[0];
    return pid;
}

struct TWriter {
    pid_t Pid = -1;
    int Pipe = -1;
    int Life = 0;
    uint32_t Done = 0;  // records this life has finished
};

// Takes what the writer has told; false once its pipe has ended.
bool Drain(TWriter& w, std::set<std::string>& finished, int writer) {
    uint32_t n = 0;
    const ssize_t got = read(w.Pipe, &n, sizeof n);
    if (got != sizeof n) return false;
    finished.insert(std::to_string(writer) + "/" + std::to_string(w.Life) + "/" + std::to_string(n));
    ++w.Done;
    return true;
}

// Two flashers and a window, as three processes on one journal: each is killed (SIGKILL, at
// whatever point of an append it is) after every few records and started again, until 1,000
// records have been finished.
TEST(AppendFile, ProcessesKilledBetweenAndUnderAppendsLeaveEveryFinishedRecordOnceAndWhole) {
    TTempDir dir;
    const TAppendPlace place = PlaceIn(dir);
    std::set<std::string> finished;
    TWriter writers[3];
    for (int i = 0; i < 3; ++i) writers[i].Pid = StartWriter(place, i, 0, writers[i].Pipe);
    int kills = 0;
    while (finished.size() < 1000) {
        pollfd fds[3];
        for (int i = 0; i < 3; ++i) fds[i] = {writers[i].Pipe, POLLIN, 0};
        ASSERT_GT(poll(fds, 3, 30000), 0) << "the writers stopped";
        for (int i = 0; i < 3; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
            TWriter& w = writers[i];
            ASSERT_TRUE(Drain(w, finished, i)) << "writer " << i << " failed";
            // Kill after 7, 11 or 13 records of a life: the kill falls at varying points.
            if (w.Done < static_cast<uint32_t>(7 + 2 * i + (w.Life % 3))) continue;
            kill(w.Pid, SIGKILL);
            waitpid(w.Pid, nullptr, 0);
            while (Drain(w, finished, i)) {}
            close(w.Pipe);
            ++kills;
            w = TWriter{.Pid = -1, .Pipe = -1, .Life = w.Life + 1, .Done = 0};
            w.Pid = StartWriter(place, i, w.Life, w.Pipe);
        }
    }
    for (TWriter& w : writers) {
        kill(w.Pid, SIGKILL);
        waitpid(w.Pid, nullptr, 0);
        close(w.Pipe);
    }
    EXPECT_GT(kills, 60);

    // A kill under a write may leave the start of its record, ended by the next append as a line
    // of its own (which the journal's reader passes over): never a record that was finished, never
    // the parts of two records in one line.
    std::map<std::string, int> seen;
    int torn = 0;
    for (const std::string& line : ReadRecordLines(place.Path).Lines) {
        const size_t space = line.find(' ');
        const size_t slash = line.rfind('/', space);
        if (space == std::string::npos || slash == std::string::npos) {
            ++torn;
            EXPECT_EQ(line.find_first_not_of("0123456789/"), std::string::npos) << line.substr(0, 40);
            continue;
        }
        const std::string id = line.substr(0, space);
        const uint32_t n = std::stoul(id.substr(slash + 1));
        const std::string whole((n * 977) % 6000, static_cast<char>('a' + (id[0] - '0')));
        const std::string body = line.substr(space + 1);
        if (body == whole) {
            ++seen[id];
            continue;
        }
        ++torn;
        EXPECT_EQ(whole.compare(0, body.size(), body), 0) << "a mixed record " << id;
        EXPECT_EQ(finished.count(id), 0u) << "a finished record torn " << id;
    }
    EXPECT_LE(torn, kills);
    for (const std::string& id : finished) EXPECT_EQ(seen[id], 1) << id;
    for (const auto& [id, count] : seen) EXPECT_EQ(count, 1) << id;
}

}  // namespace
}  // namespace kv::test
