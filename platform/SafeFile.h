#pragma once
// Reading and replacing a small file that may live in a folder other users can write too (a
// shared station folder, a program in /tmp): nothing another user planted there is followed or
// written through. One implementation per system (platform/posix/SafeFile.cpp, platform/win32/SafeFile.cpp;
// on Windows links and owners are not looked at).
//
// The way to the file is taken one name at a time; a symbolic link on it is followed only when
// it belongs to this user or to root, else the file is refused with the reason. So is a file, or
// a folder on the way, that belongs to another user (not root) in a folder others may write
// (world-writable or sticky, as /tmp is): anybody could have left it there. The file is then
// read and replaced relative to the folder it was found in: the new file is made in that folder
// and renamed there, so a name swapped for a link in the meantime is itself replaced (never the
// link's target), and nothing is ever renamed into another folder.
//
// UpdateSafeFile holds an advisory lock while it reads the file afresh, asks the caller for the
// new contents and renames the new file over the old one: programs that update the same file
// each see what the others wrote before them. The lock is taken on a lock file beside the file
// ("<name>.kvlock", removed when the update ends; on POSIX systems one that only those who may
// write the file can open). A lock still held at the caller's deadline (a hung program) refuses the
// update rather than hang; a save of several updates gives them all one deadline, so it waits
// once. The new file is written whole (a temporary file in the folder, synced, renamed over the
// old one), so a crash, a kill or a full disk leaves the old file or the new one, and a temporary
// file only until the next update of that file. It keeps the old file's owner, group and mode
// (its security on Windows); where this user cannot keep them (on POSIX systems another user's
// file, or a group this user is not in: only root may give a file away), the update is refused
// rather than change who may use the file.
//
// Reasons are short texts for the operator (Russian, or the system's own error text), without
// the file's name. Threading: any thread.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace kv {

inline constexpr std::chrono::milliseconds cLockWait{5000};

using TSteadyTime = std::chrono::steady_clock::time_point;

// The deadline for the lock of an update, or of a save of several, that begins now.
inline TSteadyTime LockDeadline() { return std::chrono::steady_clock::now() + cLockWait; }

struct TFileContent {
    bool Exists = false;
    // No write permission at all (the operator's way of saying "keep it as it is"): it is read
    // but UpdateSafeFile never replaces it.
    bool ReadOnly = false;
    std::string Bytes;
    // Why the file (or the way to it) could not be read: no permission, not a regular file,
    // bigger than the limit, another user's link. Empty when read or when there is no file.
    std::string Error;
};

// The file as it is now; at most maxSize bytes, a bigger file is an error.
TFileContent ReadSafeFile(const std::string& path, size_t maxSize);

// The new contents for the file as it is now (the content has no Error, and is not ReadOnly), or
// nothing to leave the file as it is; setting refusal also leaves it so and is the update's reason.
using TFileChange =
    std::function<std::optional<std::string>(const TFileContent& now, std::string& refusal)>;

// The reason for a file bigger than maxSize.
inline std::string FileTooBigText(size_t maxSize) {
    if (maxSize % (1 << 20) == 0) return "файл больше " + std::to_string(maxSize >> 20) + " МиБ";
    return "файл больше " + std::to_string(maxSize) + " байт";
}

// Returns why the file was not updated; empty when it was, or when change left it as it is. A
// lock that is not had by lockUntil refuses the update (it is tried once when that has passed).
std::string UpdateSafeFile(const std::string& path, size_t maxSize, const TFileChange& change,
                           TSteadyTime lockUntil = LockDeadline());

// True when this user may make a file in the folder and rename it there (empty: the current one).
bool FolderWritable(const std::string& folder);

}  // namespace kv
