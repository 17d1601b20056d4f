// The protocol trace's file: line formatting and the writer thread.
#include "link/TraceLog.h"

#include "platform/PrintableText.h"

#include <cstdio>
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

}  // namespace

TTraceLog::TTraceLog(std::function<uint32_t()> clock) : FClock(std::move(clock)), FStart(FClock()) {}

TTraceLog::~TTraceLog() {
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FStop = true;
    }
    FChanged.notify_all();
    if (FWriter.joinable()) FWriter.join();
}

bool TTraceLog::Open(const std::string& path, std::string& error) {
    error = FFile.Create(path);
    if (!error.empty()) return false;
    FOpen = true;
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
        if (!FOpen || FFailed) return;
        FLines.push_back(std::move(line) + '\n');
    }
    FChanged.notify_all();
}

void TTraceLog::Flush() {
    std::unique_lock<std::mutex> lock(FMutex);
    FChanged.wait(lock, [&] { return !FOpen || FFailed || (FLines.empty() && !FWriting); });
}

bool TTraceLog::Failed() const {
    std::lock_guard<std::mutex> lock(FMutex);
    return FFailed;
}

std::string TTraceLog::EndReason() const {
    std::lock_guard<std::mutex> lock(FMutex);
    return FEndReason;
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
        std::string reason = FFile.Write(batch);
        lock.lock();
        FWriting = false;
        if (!reason.empty()) {
            FFailed = true;
            FEndReason = std::move(reason);
            FLines.clear();
            if (!FOwnerTells)
                std::fprintf(stderr, "trace ended: %s: %s\n", PrintableName(FPath).c_str(), FEndReason.c_str());
        }
        FChanged.notify_all();
        if (FFailed) return;
    }
}

}  // namespace kv
