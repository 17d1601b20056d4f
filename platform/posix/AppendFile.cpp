// Appending records on a POSIX system: flock on the file itself, O_APPEND, fdatasync; the
// folder's descriptor for every step after the folder was opened, so the file checked, locked,
// moved and made is always the one in that folder.
#include "platform/AppendFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

using TClock = std::chrono::steady_clock;

class TFd {
public:
    explicit TFd(int fd = -1) : FFd(fd) {}
    ~TFd() { Reset(); }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return FFd; }
    void Reset(int fd = -1) {
        if (FFd >= 0) close(FFd);
        FFd = fd;
    }

private:
    int FFd;
};

std::string SystemText() { return std::strerror(errno); }

// Why an entry of the folder cannot take records; empty when it can.
std::string Unfit(const struct stat& st, const struct stat& folder) {
    if (S_ISLNK(st.st_mode)) return "на месте журнала символьная ссылка";
    if (!S_ISREG(st.st_mode)) return "это не обычный файл";
    if ((folder.st_mode & S_ISVTX) && st.st_uid != geteuid())
        return "файл другого пользователя в общей папке";
    return {};
}

bool Locked(int fd, TClock::time_point until) {
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || TClock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The file in its folder, opened (made when missing) and locked; the one that is there once
// the lock is had, not one that moved away while this waited.
std::string OpenLocked(int folder, const std::string& name, TFd& fd, struct stat& st) {
    struct stat folderStat {};
    if (fstat(folder, &folderStat) != 0) return SystemText();
    const auto until = TClock::now() + cAppendLockWait;
    for (;;) {
        fd.Reset(openat(folder, name.c_str(),
                        O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
        if (fd.Get() < 0) return errno == ELOOP ? "на месте журнала символьная ссылка" : SystemText();
        if (fstat(fd.Get(), &st) != 0) return SystemText();
        if (std::string unfit = Unfit(st, folderStat); !unfit.empty()) return unfit;
        if (!Locked(fd.Get(), until)) return errno == EWOULDBLOCK || errno == EINTR
                                                 ? "журнал занят другой программой"
                                                 : SystemText();
        struct stat there {};
        if (fstatat(folder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(there, st)) {
            if (fstat(fd.Get(), &st) != 0) return SystemText();  // its size under the lock
            return {};
        }
    }
}

bool EndsTorn(int fd, off_t size) {
    char last = '\n';
    return size > 0 && pread(fd, &last, 1, size - 1) == 1 && last != '\n';
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno != EINTR) return false;
        done += put > 0 ? static_cast<size_t>(put) : 0;
    }
    return true;
}

}  // namespace

std::string AppendRecord(const TAppendPlace& place, const std::string& record) {
    namespace fs = std::filesystem;
    const fs::path path(place.Path);
    const std::string folderPath = path.has_parent_path() ? path.parent_path().string() : ".";
    const std::string name = path.filename().string();
    const std::string older = fs::path(place.OlderPath).filename().string();
    const TFd folder(open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0) return SystemText();

    TFd fd;
    struct stat st {};
    if (std::string error = OpenLocked(folder.Get(), name, fd, st); !error.empty()) return error;
    std::string line = (EndsTorn(fd.Get(), st.st_size) ? "\n" : "") + record + '\n';
    bool newFile = st.st_size == 0;
    if (st.st_size > 0 && static_cast<uint64_t>(st.st_size) + line.size() > place.Bound) {
        // The older file keeps its torn end, if it has one: the new file starts clean.
        if (renameat(folder.Get(), name.c_str(), folder.Get(), older.c_str()) != 0) return SystemText();
        if (std::string error = OpenLocked(folder.Get(), name, fd, st); !error.empty()) return error;
        line = (EndsTorn(fd.Get(), st.st_size) ? "\n" : "") + record + '\n';
        newFile = true;
    }
    if (!WriteAll(fd.Get(), line) || fdatasync(fd.Get()) != 0) return SystemText();
    if (newFile) fsync(folder.Get());  // the new name is on the disk too
    return {};
}

TRecordLines ReadRecordLines(const std::string& path) {
    TRecordLines result;
    const TFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) {
        if (errno != ENOENT) result.Error = SystemText();
        return result;
    }
    result.Exists = true;
    struct stat st {};
    if (fstat(fd.Get(), &st) != 0) {
        result.Error = SystemText();
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.Error = "это не обычный файл";
        return result;
    }
    std::string bytes;
    bytes.reserve(static_cast<size_t>(st.st_size));
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = read(fd.Get(), chunk, sizeof chunk);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            result.Error = SystemText();
            return result;
        }
        bytes.append(chunk, static_cast<size_t>(got));
    }
    result.Lines = WholeLines(bytes);
    return result;
}

}  // namespace kv
