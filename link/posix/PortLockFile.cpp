#include "link/posix/PortLockFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

// The locks this process holds: a second port of this process on the same node is refused
// without mistaking the first one's lock for a stale one of an earlier process with this id.
std::mutex TakenGuard;
std::set<std::string> TakenHere;

struct TFound {
    bool Exists = false;
    pid_t Pid = 0;  // 0: not a process id
};

TFound ReadLock(const std::string& lock) {
    const int fd = open(lock.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return {errno != ENOENT, 0};
    char text[32] = {};
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return {true, 0};
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    const bool valid = end != text && (*end == '\n' || *end == '\0') && pid > 0 && pid <= INT_MAX;
    return {true, valid ? static_cast<pid_t>(pid) : 0};
}

bool Alive(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// A lock nobody can hold any more: its process has ended, or it names this process, which
// holds no such lock (an earlier process had the same id).
bool Stale(pid_t pid) { return pid > 0 && (pid == getpid() || !Alive(pid)); }

bool WriteOwnPid(int fd) {
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(getpid()));
    return fchmod(fd, 0644) == 0 && write(fd, text, size_t(length)) == length;
}

// Puts a finished lock file in place; EEXIST in errno when another came first.
bool Publish(const std::string& folder, const std::string& lock) {
    int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        const bool done =
            WriteOwnPid(fd) && linkat(AT_FDCWD, self.c_str(), AT_FDCWD, lock.c_str(), AT_SYMLINK_FOLLOW) == 0;
        const int saved = errno;
        close(fd);
        errno = saved;
        return done;
    }
    // A file system without unnamed files: a reader may meet the lock empty for a moment, and
    // takes it as held, which it is.
    fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    const bool done = WriteOwnPid(fd);
    close(fd);
    if (!done) unlink(lock.c_str());
    return done;
}

}  // namespace

TPortLockFile::TPortLockFile(std::string folder) : FFolder(std::move(folder)) {}

std::string TPortLockFile::SystemLockFolder() {
    for (const char* folder : {"/run/lock", "/var/lock"}) {
        struct stat st {};
        if (stat(folder, &st) == 0 && S_ISDIR(st.st_mode)) return folder;
    }
    return {};
}

std::string TPortLockFile::FileName(const std::string& devicePath) {
    char* real = realpath(devicePath.c_str(), nullptr);
    std::string node = real ? real : devicePath;
    std::free(real);
    if (node.rfind("/dev/", 0) == 0)
        node.erase(0, 5);
    else
        node.erase(0, node.rfind('/') + 1);
    for (char& c : node)
        if (c == '/') c = '_';
    return "LCK.." + node;
}

std::optional<TLockHolder> TPortLockFile::Take(const std::string& devicePath) {
    Release();
    if (FFolder.empty()) return std::nullopt;
    const std::string lock = FFolder + "/" + FileName(devicePath);
    std::lock_guard<std::mutex> guard(TakenGuard);
    if (TakenHere.count(lock)) return TLockHolder{getpid(), lock};
    // A second round only when another claimer put its lock in place between the read and ours.
    for (int round = 0; round < 2; ++round) {
        const TFound found = ReadLock(lock);
        if (found.Exists && !Stale(found.Pid)) return TLockHolder{found.Pid, lock};
        if (found.Exists && unlink(lock.c_str()) != 0 && errno != ENOENT)
            return TLockHolder{0, lock};  // stale, but not ours to remove
        if (Publish(FFolder, lock)) {
            FTaken = lock;
            TakenHere.insert(lock);
            return std::nullopt;
        }
        if (errno != EEXIST) return std::nullopt;  // the folder is closed to this user
    }
    return TLockHolder{ReadLock(lock).Pid, lock};
}

void TPortLockFile::Release() {
    if (FTaken.empty()) return;
    std::lock_guard<std::mutex> guard(TakenGuard);
    // Only while it still is ours: a lock someone removed and took over stays theirs.
    if (ReadLock(FTaken).Pid == getpid()) unlink(FTaken.c_str());
    TakenHere.erase(FTaken);
    FTaken.clear();
}

}  // namespace kv
