#include "platform/SystemFile.h"

#include "platform/win32/SystemErrorText.h"
#include "platform/win32/WideText.h"

#include <windows.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <limits>

namespace kv {

namespace {

HANDLE Win(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

TFileReader::~TFileReader() {
    if (FHandle != -1) CloseHandle(Win(FHandle));
}

bool TFileReader::Open(const std::string& path) {
    // Others may go on reading and writing it; only files on a disk are read.
    const HANDLE h = CreateFileW(WideText(path).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size)) {
        CloseHandle(h);
        return false;
    }
    FHandle = reinterpret_cast<std::intptr_t>(h);
    FSize = static_cast<uint64_t>(size.QuadPart);
    return true;
}

bool TFileReader::ReadAt(void* buffer, size_t count, uint64_t offset) const {
    auto* bytes = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        const uint64_t at = offset + done;
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        const DWORD want = static_cast<DWORD>(
            std::min<size_t>(count - done, std::numeric_limits<DWORD>::max() / 2));
        DWORD got = 0;
        if (!ReadFile(Win(FHandle), bytes + done, want, &got, &where) || got == 0) return false;
        done += got;
    }
    return true;
}

TFileWriter::~TFileWriter() {
    if (FHandle != -1) CloseHandle(Win(FHandle));
}

std::string TFileWriter::Create(const std::string& path) {
    const HANDLE h = CreateFileW(WideText(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return SystemErrorText(GetLastError());
    FHandle = reinterpret_cast<std::intptr_t>(h);
    return {};
}

std::string TFileWriter::Write(const std::string& bytes) const {
    size_t done = 0;
    while (done < bytes.size()) {
        const DWORD want = static_cast<DWORD>(
            std::min<size_t>(bytes.size() - done, std::numeric_limits<DWORD>::max() / 2));
        DWORD put = 0;
        if (!WriteFile(Win(FHandle), bytes.data() + done, want, &put, nullptr))
            return SystemErrorText(GetLastError());
        if (put == 0) return std::strerror(EIO);
        done += put;
    }
    return {};
}

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// "C:\fw.dat", "\\server\share\fw.dat"; not "\fw.dat" nor "D:fw.dat", which name their drive or
// folder through the current ones.
bool IsAbsolute(const std::string& path) {
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return true;
    return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
           IsSeparator(path[2]);
}

}  // namespace

// The system completes the path as its own calls would: against the current folder, or the
// current folder of another drive ("D:fw.dat").
std::string AbsolutePath(const std::string& path) {
    if (path.empty() || IsAbsolute(path)) return path;
    const std::wstring wide = WideText(path);
    std::wstring full(MAX_PATH, L'\0');
    for (int pass = 0; pass < 2; ++pass) {
        const DWORD n = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (n == 0) return path;
        if (n < full.size()) return Utf8Text(full.substr(0, n));
        full.resize(n);
    }
    return path;
}

}  // namespace kv
