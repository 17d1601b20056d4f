#include "platform/SystemFile.h"

#include "platform/posix/PlantedEntry.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <string_view>
#include <unistd.h>

namespace kv {

TFileReader::~TFileReader() {
    if (FHandle >= 0) close(static_cast<int>(FHandle));
}

bool TFileReader::Open(const std::string& path) {
    // Non-blocking so that a named pipe cannot stall the open; only regular files are read.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return false;
    }
    FHandle = fd;
    FSize = static_cast<uint64_t>(info.st_size);
    return true;
}

bool TFileReader::ReadAt(void* buffer, size_t count, uint64_t offset) const {
    auto* bytes = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t got = pread(static_cast<int>(FHandle), bytes + done, count - done,
                                  static_cast<off_t>(offset + done));
        if (got == 0 || (got < 0 && errno != EINTR)) return false;
        done += got > 0 ? static_cast<size_t>(got) : 0;
    }
    return true;
}

TFileWriter::~TFileWriter() {
    if (FHandle >= 0) close(static_cast<int>(FHandle));
}

namespace {

constexpr const char* cIsALink = "is a symbolic link; name the file itself";

// Why an entry of the folder cannot be written; empty when it can.
std::string Unfit(const struct stat& st, const struct stat& folder) {
    if (S_ISLNK(st.st_mode)) return cIsALink;
    if (!S_ISREG(st.st_mode)) return "is not a regular file";
    if (PlantedEntry(st, folder)) return "belongs to another user in a shared folder";
    return {};
}

// Checked before the open, for a clear reason, and again on what was opened: the entry may have
// been swapped between the two. Emptied only once it passed.
int OpenIn(int folder, const struct stat& folderStat, const char* name, std::string& error) {
    struct stat st {};
    if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !(error = Unfit(st, folderStat)).empty())
        return -1;
    const int fd = openat(folder, name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = errno == ELOOP ? cIsALink : std::strerror(errno);
        return -1;
    }
    if (fstat(fd, &st) == 0 && (error = Unfit(st, folderStat)).empty() && ftruncate(fd, 0) == 0) return fd;
    if (error.empty()) error = std::strerror(errno);
    close(fd);
    return -1;
}

}  // namespace

std::string TFileWriter::Create(const std::string& path) {
    const std::filesystem::path p(path);
    const std::string folderPath = p.has_parent_path() ? p.parent_path().string() : ".";
    const int folder = open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat folderStat {};
    std::string error;
    int fd = -1;
    if (folder < 0 || fstat(folder, &folderStat) != 0) error = std::strerror(errno);
    else fd = OpenIn(folder, folderStat, p.filename().c_str(), error);
    if (folder >= 0) close(folder);
    if (fd >= 0) FHandle = fd;
    return error;
}

std::string TFileWriter::Write(const std::string& bytes) const {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(static_cast<int>(FHandle), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::strerror(n < 0 ? errno : EIO);
        done += static_cast<size_t>(n);
    }
    return {};
}

// "./a" becomes "/cwd/a", not "/cwd/./a"; ".." stays, as a link before it may lead elsewhere.
std::string AbsolutePath(const std::string& path) {
    if (path.empty() || path.front() == '/') return path;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (error) return path;
    std::string_view rest = path;
    while (rest.starts_with("./")) {
        rest.remove_prefix(2);
        while (rest.starts_with('/')) rest.remove_prefix(1);
    }
    return (folder / rest).string();
}

}  // namespace kv
