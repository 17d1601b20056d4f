#include "platform/posix/SiblingLock.h"

#include "platform/posix/PlantedEntry.h"

#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

// Read and write for every class that may write the file; the owner may always.
mode_t LockModeOf(mode_t fileMode) {
    return 0600 | ((fileMode & S_IWGRP) ? 0060 : 0) | ((fileMode & S_IWOTH) ? 0006 : 0);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

TSiblingLock::TSiblingLock(int folder, const std::string& name, uid_t owner, gid_t group,
                           mode_t fileMode, TSteadyTime until)
    : FFolder(folder), FName(name + std::string(".kvlock")) {
    bool taken = false;
    while (!taken && FError.empty()) taken = TakeOnce(until);
    if (FError.empty() && !FitTo(owner, group, fileMode)) {
        FError = std::strerror(errno);
        unlinkat(FFolder, FName.c_str(), 0);
    }
    if (!FError.empty() && FFd >= 0) {
        close(FFd);
        FFd = -1;
    }
}

TSiblingLock::~TSiblingLock() {
    if (FFd < 0) return;
    unlinkat(FFolder, FName.c_str(), 0);  // while it is still held: nobody takes it for free
    close(FFd);
}

bool TSiblingLock::TakeOnce(TSteadyTime until) {
    if (FFd >= 0) close(FFd);
    // Made 0600 first; fitted to the file's owner and mode only once it is held.
    FFd = openat(FFolder, FName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat info {}, folder {};
    if (FFd < 0 || fstat(FFd, &info) != 0 || fstat(FFolder, &folder) != 0) {
        FError = std::strerror(errno);
        return false;
    }
    if (PlantedEntry(info, folder)) FError = "файл блокировки другого пользователя в общей папке";
    else if (!S_ISREG(info.st_mode)) FError = "блокировка файла — не обычный файл";
    if (!FError.empty()) return false;
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    while (fcntl(FFd, F_OFD_SETLK, &whole) != 0) {
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
            FError = std::strerror(errno);
            return false;
        }
        if (std::chrono::steady_clock::now() >= until) {
            FError = "файл занят другой программой";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    struct stat named {};
    return fstatat(FFolder, FName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(named, info);
}

bool TSiblingLock::FitTo(uid_t owner, gid_t group, mode_t fileMode) {
    struct stat info {};
    if (fstat(FFd, &info) != 0) return false;
    if ((info.st_uid != owner || info.st_gid != group) && fchown(FFd, owner, group) != 0) return false;
    const mode_t mode = LockModeOf(fileMode);
    return (info.st_mode & 07777) == mode || fchmod(FFd, mode) == 0;
}

}  // namespace kv
