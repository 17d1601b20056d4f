// The INI file's disk side: reading with a reason, and the atomic replace that leaves no
// temporary file behind.
#include "platform/IniFileDisk.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::ini {

namespace {

// RemoveStaleTemps recognises leftovers by this mark, so each temporary name made here must
// contain it right after the target's name.
constexpr std::string_view cTempMark = ".kvtmp-";

// Owns one descriptor and closes it on destruction or Reset; -1 stands for none. Closing also
// drops a flock taken through it.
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

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno != EINTR)
            return false;
        // A short write moves on by what was written; an interrupted one adds 0 and is tried
        // again.
        done += put > 0 ? put : 0;
    }
    return true;
}

// A sibling "<name>.kvtmp-..." whose writer holds no lock on it died during a save.
void RemoveStaleTemps(const std::string& folder, const std::string& name)
{
    const std::string prefix = name + std::string(cTempMark);
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = readdir(dir)) {
        if (!std::string_view(entry->d_name).starts_with(prefix))
            continue;
        // O_NOFOLLOW leaves links alone and O_NONBLOCK keeps a named pipe from stalling the open.
        const TFd temp(openat(dirfd(dir), entry->d_name,
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        // A lock held by a living writer makes the non-blocking attempt fail, even within one
        // process, since each open has its own lock.
        if (temp.Get() >= 0 && flock(temp.Get(), LOCK_EX | LOCK_NB) == 0)
            unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

// An unnamed file (temp stays empty), or a named one where the file system cannot make unnamed
// files. The caller holds the lock until the rename.
int CreateTemp(const std::string& folder, const std::string& target, TFd& fd, std::string& temp)
{
    // The folder itself is opened; mode 0600 keeps the contents private until ReplaceFile sets the
    // final mode.
    fd.Reset(open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (fd.Get() < 0) {
        std::string name = target + std::string(cTempMark) + "XXXXXX";
        fd.Reset(mkostemp(name.data(), O_CLOEXEC));
        if (fd.Get() < 0)
            return errno;
        // Set before the lock is tried, so that the caller can remove the file if locking fails.
        temp = name;
    }
    return flock(fd.Get(), LOCK_EX) == 0 ? 0 : errno;
}

// Gives the unnamed file a name such as "app.ini.kvtmp-1234-0". linkat cannot replace an existing
// file, so the target's name is taken by a later rename.
int LinkTemp(int fd, const std::string& target, std::string& temp)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = target + std::string(cTempMark) + std::to_string(getpid()) + "-"
            + std::to_string(attempt);
        // The /proc entry is a symbolic link; AT_SYMLINK_FOLLOW makes linkat link the open file
        // instead of that entry.
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

// Makes the rename itself durable. Failure is not reported, as the new contents are already in
// place.
void SyncFolder(const std::string& folder)
{
    const TFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() >= 0)
        fsync(fd.Get());
}

}  // namespace

TFileBytes ReadFileBytes(const std::string& path)
{
    TFileBytes result;
    const TFd fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (fd.Get() < 0) {
        // A missing file is not an error: the result has neither bytes nor a reason.
        if (errno != ENOENT && errno != ENOTDIR)
            result.Error = std::strerror(errno);
    } else if (fstat(fd.Get(), &info) != 0) {
        result.Error = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        result.Error = "это не обычный файл";
    } else {
        char chunk[4096];
        ssize_t got;
        while (result.Error.empty()
               && ((got = read(fd.Get(), chunk, sizeof chunk)) != 0)) {
            // EINTR matches neither branch, so the loop simply reads again.
            if (got < 0 && errno != EINTR)
                result.Error = std::strerror(errno);
            else if (got > 0)
                result.Bytes.append(chunk, got);
            // Checked after each chunk, so a file that grows while being read is stopped too.
            // Exactly cMaxFileSize bytes still pass.
            if (result.Bytes.size() > cMaxFileSize)
                result.Error = "файл больше 1 МиБ";
        }
    }
    if (!result.Error.empty())
        result.Bytes.clear();
    return result;
}

// Writes a locked temporary file beside the target, syncs it and renames it over the target, so
// readers see either the old or the new contents. Returns 0 or an errno value.
int ReplaceFile(const std::string& path, const std::string& bytes)
{
    std::string target = path;
    if (char* resolved = realpath(path.c_str(), nullptr)) {  // write through a symbolic link
        target = resolved;
        free(resolved);
    }
    const size_t slash = target.rfind('/');
    // The temporary file must share the target's folder, since rename does not cross file systems.
    // "/etc/app.ini" gives "/etc/"; a bare name gives ".".
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    RemoveStaleTemps(folder, target.substr(slash == std::string::npos ? 0 : slash + 1));

    struct stat info {};
    // Keeps the permissions of an existing file; a new one gets 0644. fchmod applies them
    // regardless of the umask.
    const mode_t mode = stat(target.c_str(), &info) == 0 ? info.st_mode & 07777 : 0644;
    TFd fd;
    std::string temp;  // empty while the file has no name
    int error = CreateTemp(folder, target, fd, temp);
    const bool unnamed = error == 0 && temp.empty();
    // The sync comes before the rename; otherwise a crash could leave the target's name on data
    // that had not reached the disk.
    if (error == 0 && (fchmod(fd.Get(), mode) != 0 || !WriteAll(fd.Get(), bytes) || fsync(fd.Get()) != 0))
        error = errno;
    if (error == 0 && unnamed)
        error = LinkTemp(fd.Get(), target, temp);
    if (error == 0 && rename(temp.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0 && !temp.empty())
        unlink(temp.c_str());
    fd.Reset();  // the lock ends only now, when no sibling is left to be taken for stale
    if (error == 0)
        SyncFolder(folder);
    return error;
}

}  // namespace kv::ini
