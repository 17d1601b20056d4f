#include "platform/SystemFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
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

int TFileWriter::Create(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    FHandle = fd;
    return 0;
}

int TFileWriter::Write(const std::string& bytes) const {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(static_cast<int>(FHandle), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

}  // namespace kv
