#pragma once
// A file of records, one line each, that several programs append to at once (the update
// journal): every record is added whole, by one write under an exclusive lock on the file
// itself, and is on the disk before AppendRecord returns. One implementation per system
// (platform/posix/AppendFile.cpp, platform/win32/AppendFile.cpp).
//
// - A last line without its line end (a power cut under a write) is ended before the next
//   record, so the torn line stays a line of its own, which readers skip, and the new record is
//   whole.
// - When the file and the record together would pass Bound, the file moves to OlderPath (the
//   older file there goes) and the record begins a new file: the two keep between one and two
//   bounds of the newest records. A writer that waited for the lock on a file that moved in the
//   meantime opens the new one.
// - The lock is waited for at most cAppendLockWait: a writer that hangs holding it costs a
//   record, never the caller's time.
// - On POSIX systems a link in the file's place is not followed, a FIFO is not waited for, and
//   another user's file in a sticky folder (/tmp) is refused; a new file is made with mode 0644
//   (as the umask allows), in a folder that must exist already.
//
// Reasons are short texts for the operator (Russian, or the system's own error text), without
// the file's name. Threading: any thread; appends from threads of one process lock each other
// out as well as appends from other processes.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

inline constexpr std::chrono::milliseconds cAppendLockWait{1000};

struct TAppendPlace {
    std::string Path;
    std::string OlderPath;
    uint64_t Bound = 16u << 20;
};

// record: one line without its line end. Returns why it was not appended; empty when it was.
std::string AppendRecord(const TAppendPlace& place, const std::string& record);

struct TRecordLines {
    bool Exists = false;
    std::vector<std::string> Lines;  // the whole lines, without their line ends, oldest first
    std::string Error;               // why the file could not be read; empty when it was or is missing
};

// The file's whole lines; a last line without its line end is still being written, or was torn,
// and is left out. Empty lines are left out too.
TRecordLines ReadRecordLines(const std::string& path);

// Splits a file's bytes into its whole, non-empty lines (what ReadRecordLines does after reading).
std::vector<std::string> WholeLines(const std::string& bytes);

}  // namespace kv
