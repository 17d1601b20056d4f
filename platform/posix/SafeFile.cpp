// Safe reading and replacing of a file: the way to it taken name by name through trusted links
// and entries only, every step after that relative to the folder's descriptor, under the lock
// beside the file (SiblingLock.h), and the new file fitted to the old one's owner and mode.
#include "platform/SafeFile.h"

#include "platform/posix/PlantedEntry.h"
#include "platform/posix/SiblingLock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

constexpr std::string_view cTempMark = ".kvtmp-";
constexpr int cMaxLinks = 40;  // as the kernel allows on one path
const char* const cForeignLink = "путь к файлу идёт через символьную ссылку другого пользователя";
const char* const cForeignFile = "файл другого пользователя в общей папке";
const char* const cForeignFolder = "путь к файлу идёт через папку другого пользователя в общей папке";
const char* const cOtherOwner = "файл принадлежит другому пользователю: запись сменила бы его владельца";
const char* const cOtherGroup = "файл принадлежит чужой группе: запись сменила бы его группу";
const char* const cNotRegular = "это не обычный файл";

class TFd {
public:
    explicit TFd(int fd = -1) : FFd(fd) {}
    ~TFd() { Reset(); }
    TFd(TFd&& other) noexcept : FFd(other.Release()) {}
    TFd& operator=(TFd&& other) noexcept {
        Reset(other.Release());
        return *this;
    }
    int Get() const { return FFd; }
    void Reset(int fd = -1) {
        if (FFd >= 0) close(FFd);
        FFd = fd;
    }
    int Release() {
        const int fd = FFd;
        FFd = -1;
        return fd;
    }

private:
    int FFd;
};

// Who owns the file and who may use it; a file not made yet gets this user's.
struct TOwner {
    uid_t Uid = geteuid();
    gid_t Gid = getegid();
    mode_t Mode = 0644;
};

// The folder the file was found in (an O_PATH descriptor) and its name there.
struct TPlace {
    TFd Folder;
    std::string Name;
    std::string Error;
    bool Absent = false;  // a folder on the way does not exist: there is no file to read
    TOwner Owner;         // of the file as the walk found it
};

std::deque<std::string> NamesOf(std::string_view path) {
    std::deque<std::string> names;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        if (end > start && path.substr(start, end - start) != ".")
            names.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

int OpenRoot(bool absolute) {
    return open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// The target of the link that fd (O_PATH | O_NOFOLLOW) stands for; empty on failure.
std::string LinkTarget(int fd) {
    std::string target(256, '\0');
    for (;;) {
        const ssize_t got = readlinkat(fd, "", target.data(), target.size());
        if (got < 0) return {};
        if (static_cast<size_t>(got) < target.size()) return target.substr(0, got);
        target.resize(target.size() * 2);
    }
}

TPlace Fail(TPlace place, int error) {
    place.Error = std::strerror(error);
    place.Absent = error == ENOENT || error == ENOTDIR;
    return place;
}

// Walks the path name by name: another user's link ends the walk, a trusted one is followed.
TPlace Resolve(const std::string& path) {
    TPlace place;
    std::deque<std::string> names = NamesOf(path);
    place.Folder.Reset(OpenRoot(path.starts_with('/')));
    if (place.Folder.Get() < 0) return Fail(std::move(place), errno);
    int links = 0;
    while (!names.empty()) {
        std::string name = std::move(names.front());
        names.pop_front();
        TFd entry(openat(place.Folder.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat info {};
        if (entry.Get() < 0 || fstat(entry.Get(), &info) != 0) {
            if (errno != ENOENT || !names.empty()) return Fail(std::move(place), errno);
            place.Name = std::move(name);  // a file not made yet
            return place;
        }
        if (S_ISLNK(info.st_mode)) {
            if (!TrustedOwner(info.st_uid)) {
                place.Error = cForeignLink;
                return place;
            }
            const std::string target = LinkTarget(entry.Get());
            if (target.empty() || ++links > cMaxLinks) return Fail(std::move(place), ELOOP);
            const std::deque<std::string> more = NamesOf(target);
            names.insert(names.begin(), more.begin(), more.end());
            if (target.starts_with('/')) place.Folder.Reset(OpenRoot(true));
            continue;
        }
        struct stat folder {};
        if (fstat(place.Folder.Get(), &folder) != 0) return Fail(std::move(place), errno);
        if (PlantedEntry(info, folder)) {
            place.Error = names.empty() ? cForeignFile : cForeignFolder;
            return place;
        }
        if (names.empty()) {
            place.Name = std::move(name);
            place.Owner = {info.st_uid, info.st_gid, static_cast<mode_t>(info.st_mode & 07777)};
            return place;
        }
        if (!S_ISDIR(info.st_mode)) return Fail(std::move(place), ENOTDIR);
        place.Folder.Reset(entry.Release());
    }
    return Fail(std::move(place), EISDIR);  // the path names a folder
}

TFileContent ReadAt(const TPlace& place, size_t maxSize, TOwner& owner) {
    TFileContent content;
    const TFd fd(openat(place.Folder.Get(), place.Name.c_str(),
                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {}, folder {};
    if (fd.Get() < 0) {
        // A link where the walk found none was put there since: not followed.
        if (errno == ELOOP) content.Error = cForeignLink;
        else if (errno != ENOENT) content.Error = std::strerror(errno);
        return content;
    }
    content.Exists = true;
    if (fstat(fd.Get(), &info) != 0 || fstat(place.Folder.Get(), &folder) != 0) {
        content.Error = std::strerror(errno);
        return content;
    }
    // Checked again on what was opened: the walk's entry may have been swapped since.
    if (PlantedEntry(info, folder)) {
        content.Error = cForeignFile;
        return content;
    }
    if (!S_ISREG(info.st_mode)) {
        content.Error = cNotRegular;
        return content;
    }
    owner = {info.st_uid, info.st_gid, static_cast<mode_t>(info.st_mode & 07777)};
    content.ReadOnly = (info.st_mode & 0222) == 0;
    char chunk[4096];
    while (content.Error.empty()) {
        const ssize_t got = read(fd.Get(), chunk, sizeof chunk);
        if (got == 0) break;
        if (got < 0 && errno != EINTR) content.Error = std::strerror(errno);
        if (got > 0) content.Bytes.append(chunk, got);
        if (content.Bytes.size() > maxSize) content.Error = FileTooBigText(maxSize);
    }
    if (!content.Error.empty()) content.Bytes.clear();
    return content;
}

bool InGroup(gid_t group) {
    if (group == getegid()) return true;
    std::vector<gid_t> groups(static_cast<size_t>(std::max(getgroups(0, nullptr), 0)));
    const int count = getgroups(static_cast<int>(groups.size()), groups.data());
    return std::find(groups.begin(), groups.begin() + std::max(count, 0), group) != groups.end();
}

// Why a new file of this user could not keep the file's owner and group; empty when it can.
std::string OwnerUnkept(const TOwner& owner) {
    if (geteuid() == 0) return {};
    if (owner.Uid != geteuid()) return cOtherOwner;
    return InGroup(owner.Gid) ? std::string() : cOtherGroup;
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno != EINTR) return false;
        done += put > 0 ? put : 0;
    }
    return true;
}

std::string TempName(const TPlace& place, int attempt) {
    return place.Name + std::string(cTempMark) + std::to_string(getpid()) + "-" + std::to_string(attempt);
}

// A sibling "<name>.kvtmp-..." whose writer holds no lock on it was left by a writer that died.
void RemoveStaleTemps(const TPlace& place) {
    const std::string prefix = place.Name + std::string(cTempMark);
    const int fd = openat(place.Folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
    if (dir == nullptr) {
        if (fd >= 0) close(fd);
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        if (!std::string_view(entry->d_name).starts_with(prefix)) continue;
        const TFd temp(openat(dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (temp.Get() >= 0 && flock(temp.Get(), LOCK_EX | LOCK_NB) == 0)
            unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

// An unnamed file (temp stays empty), or a named one where the file system cannot make unnamed
// files. Locked until the caller lets it go, after the rename.
int CreateTemp(const TPlace& place, TFd& fd, std::string& temp) {
    fd.Reset(openat(place.Folder.Get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    for (int attempt = 0; fd.Get() < 0 && attempt < 100; ++attempt) {
        temp = TempName(place, attempt);
        fd.Reset(openat(place.Folder.Get(), temp.c_str(),
                        O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.Get() < 0 && errno != EEXIST) break;
    }
    if (fd.Get() < 0) {
        const int error = errno;
        temp.clear();
        return error;
    }
    return flock(fd.Get(), LOCK_EX) == 0 ? 0 : errno;
}

int LinkTemp(int fd, const TPlace& place, std::string& temp) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = TempName(place, attempt);
        if (linkat(AT_FDCWD, self.c_str(), place.Folder.Get(), temp.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno != EEXIST) break;
    }
    const int error = errno;
    temp.clear();
    return error;
}

// Owner and group first: a change of owner clears the set-id bits that the mode then puts back.
bool FitTo(int fd, const TOwner& owner) {
    struct stat info {};
    if (fstat(fd, &info) != 0) return false;
    if ((info.st_uid != owner.Uid || info.st_gid != owner.Gid) && fchown(fd, owner.Uid, owner.Gid) != 0)
        return false;
    return fchmod(fd, owner.Mode) == 0;
}

int ReplaceAt(const TPlace& place, const std::string& bytes, const TOwner& owner) {
    RemoveStaleTemps(place);
    TFd fd;
    std::string temp;  // empty while the file has no name
    int error = CreateTemp(place, fd, temp);
    const bool unnamed = error == 0 && temp.empty();
    if (error == 0 && (!FitTo(fd.Get(), owner) || !WriteAll(fd.Get(), bytes) || fsync(fd.Get()) != 0))
        error = errno;
    if (error == 0 && unnamed) error = LinkTemp(fd.Get(), place, temp);
    const int folder = place.Folder.Get();
    if (error == 0 && renameat(folder, temp.c_str(), folder, place.Name.c_str()) != 0) error = errno;
    if (error != 0 && !temp.empty()) unlinkat(folder, temp.c_str(), 0);
    fd.Reset();  // its lock ends only now, when no sibling is left to be taken for stale
    return error;
}

}  // namespace

TFileContent ReadSafeFile(const std::string& path, size_t maxSize) {
    const TPlace place = Resolve(path);
    if (place.Absent) return {};
    if (!place.Error.empty()) return {.Exists = true, .ReadOnly = false, .Bytes = {}, .Error = place.Error};
    TOwner owner;
    return ReadAt(place, maxSize, owner);
}

std::string UpdateSafeFile(const std::string& path, size_t maxSize, const TFileChange& change,
                           TSteadyTime lockUntil) {
    const TPlace place = Resolve(path);
    if (!place.Error.empty()) return place.Error;
    // Refused before the lock is made: the lock file takes the file's owner too.
    if (std::string unkept = OwnerUnkept(place.Owner); !unkept.empty()) return unkept;
    const TSiblingLock lock(place.Folder.Get(), place.Name, place.Owner.Uid, place.Owner.Gid,
                            place.Owner.Mode, lockUntil);
    if (!lock.Error().empty()) return lock.Error();
    TOwner owner;
    const TFileContent now = ReadAt(place, maxSize, owner);
    if (!now.Error.empty()) return now.Error;
    if (now.ReadOnly) return "файл только для чтения";
    if (std::string unkept = OwnerUnkept(owner); !unkept.empty()) return unkept;
    std::string error;
    const std::optional<std::string> bytes = change(now, error);
    if (!error.empty() || !bytes) return error;
    if (const int failed = ReplaceAt(place, *bytes, owner); failed != 0) return std::strerror(failed);
    const TFd folder(openat(place.Folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() >= 0) fsync(folder.Get());  // the rename lasts
    return {};
}

bool FolderWritable(const std::string& folder) {
    return faccessat(AT_FDCWD, folder.empty() ? "." : folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

}  // namespace kv
