// The protocol trace's file: line formatting and the writer thread.
#include "link/TraceLog.h"

#include "platform/PrintableText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace kv {

namespace {

std::string OneLine(const std::string& text) {
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\r' || text[i] == '\n') line += " / ";
        else line += text[i];
    }
    return line;
}

bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

constexpr const char* cIsALink = "is a symbolic link; name the file itself";

// Why an entry of the folder cannot take a trace; empty when it can.
std::string Unfit(const struct stat& st, const struct stat& folder) {
    if (S_ISLNK(st.st_mode)) return cIsALink;
    if (!S_ISREG(st.st_mode)) return "is not a regular file";
    // In /tmp and the like anybody may leave a file there for this program to write into.
    if ((folder.st_mode & S_ISVTX) && st.st_uid != geteuid())
        return "belongs to another user in a shared folder";
    return {};
}

// Checked before the open, for a clear reason, and again on what was opened: the entry may have
// been swapped between the two.
int OpenIn(int folder, const struct stat& folderStat, const char* name, std::string& error) {
    struct stat st {};
    if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !(error = Unfit(st, folderStat)).empty())
        return -1;
    // Never follows a link, never waits for a FIFO's reader.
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

int OpenTraceFile(const std::string& path, std::string& error) {
    const std::filesystem::path p(path);
    const std::string folderPath = p.has_parent_path() ? p.parent_path().string() : ".";
    const int folder = open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat folderStat {};
    int fd = -1;
    if (folder < 0 || fstat(folder, &folderStat) != 0) error = std::strerror(errno);
    else fd = OpenIn(folder, folderStat, p.filename().c_str(), error);
    if (folder >= 0) close(folder);
    return fd;
}

}  // namespace

TTraceLog::TTraceLog(std::function<uint32_t()> clock) : FClock(std::move(clock)), FStart(FClock()) {}

TTraceLog::~TTraceLog() {
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FStop = true;
    }
    FChanged.notify_all();
    if (FWriter.joinable()) FWriter.join();
    if (FFd >= 0) close(FFd);
}

bool TTraceLog::Open(const std::string& path, std::string& error) {
    FFd = OpenTraceFile(path, error);
    if (FFd < 0) return false;
    FPath = path;
    FStart = FClock();
    FWriter = std::thread(&TTraceLog::WriteLoop, this);
    return true;
}

std::string TTraceLog::Stamp() {
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%06u ", FClock() - FStart);
    return stamp;
}

void TTraceLog::Chunk(TDirection direction, uint32_t bitsPerSecond, std::span<const uint8_t> bytes) {
    if (bytes.empty()) return;
    static const char digits[] = "0123456789ABCDEF";
    static const char* const marks[] = {"> ", "< ", "<! "};
    std::string line = Stamp() + marks[direction] +
                       std::to_string(bitsPerSecond) + ' ' + FState;
    line.reserve(line.size() + bytes.size() * 3 + 1);
    for (uint8_t b : bytes) {
        line += ' ';
        line += digits[b >> 4];
        line += digits[b & 15];
    }
    Queue(std::move(line));
}

std::string TTraceLog::FreePath(const std::string& path) {
    std::string free = path;
    std::error_code ec;
    for (int n = 2; std::filesystem::symlink_status(free, ec).type() != std::filesystem::file_type::not_found; ++n)
        free = path + '.' + std::to_string(n);
    return free;
}

void TTraceLog::State(const std::string& name) {
    FState = name;
    Queue(Stamp() + "state " + name);
}

void TTraceLog::Event(const std::string& text) { Queue(Stamp() + OneLine(text)); }

void TTraceLog::Queue(std::string line) {
    {
        std::lock_guard<std::mutex> lock(FMutex);
        if (FFd < 0 || FFailed) return;
        FLines.push_back(std::move(line) + '\n');
    }
    FChanged.notify_all();
}

void TTraceLog::Flush() {
    std::unique_lock<std::mutex> lock(FMutex);
    FChanged.wait(lock, [&] { return FFd < 0 || FFailed || (FLines.empty() && !FWriting); });
}

bool TTraceLog::Failed() const {
    std::lock_guard<std::mutex> lock(FMutex);
    return FFailed;
}

// Takes every queued line at once and writes them in one go, outside the lock.
void TTraceLog::WriteLoop() {
    std::unique_lock<std::mutex> lock(FMutex);
    for (;;) {
        FChanged.wait(lock, [&] { return FStop || !FLines.empty(); });
        if (FLines.empty()) return;
        std::string batch;
        for (const std::string& line : FLines) batch += line;
        FLines.clear();
        FWriting = true;
        lock.unlock();
        const bool written = WriteAll(FFd, batch);
        const int reason = errno;
        lock.lock();
        FWriting = false;
        if (!written) {
            FFailed = true;
            FLines.clear();
            std::fprintf(stderr, "trace ended: %s: %s\n", PrintableName(FPath).c_str(), std::strerror(reason));
        }
        FChanged.notify_all();
        if (FFailed) return;
    }
}

}  // namespace kv
