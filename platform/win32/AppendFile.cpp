// Appending records on Windows: the lock is a byte far past the end of the file (readers are
// never refused the records), every handle lets the file be renamed under it, the record is
// written at the end found under the lock and flushed to the disk.
#include "platform/AppendFile.h"

#include "platform/win32/FileHandle.h"
#include "platform/win32/SystemErrorText.h"
#include "platform/win32/WideText.h"

#include <windows.h>

#include <thread>

namespace kv {

namespace {

using TClock = std::chrono::steady_clock;

constexpr DWORD cLockOffsetHigh = 0x7FFFFFFF;  // the locked byte: no record reaches it
constexpr DWORD cShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::string ErrorText(DWORD error) { return SystemErrorText(error); }

bool Locked(HANDLE h, TClock::time_point until) {
    for (;;) {
        OVERLAPPED at{};
        at.OffsetHigh = cLockOffsetHigh;
        if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return true;
        if (TClock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool SameFile(HANDLE h, const std::wstring& path) {
    const THandle there(CreateFileW(path.c_str(), 0, cShareAll, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION a{}, b{};
    return there.Valid() && GetFileInformationByHandle(h, &a) &&
           GetFileInformationByHandle(there.Get(), &b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

// The file, opened (made when missing) and locked: the one at path once the lock is had.
std::string OpenLocked(const std::wstring& path, THandle& file, uint64_t& size) {
    const auto until = TClock::now() + cAppendLockWait;
    for (;;) {
        file.Reset(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, cShareAll, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.Valid()) return ErrorText(GetLastError());
        if (GetFileType(file.Get()) != FILE_TYPE_DISK) return "это не обычный файл";
        if (!Locked(file.Get(), until)) return "журнал занят другой программой";
        LARGE_INTEGER bytes{};
        if (!SameFile(file.Get(), path)) continue;
        if (!GetFileSizeEx(file.Get(), &bytes)) return ErrorText(GetLastError());
        size = static_cast<uint64_t>(bytes.QuadPart);
        return {};
    }
}

OVERLAPPED At(uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

bool EndsTorn(HANDLE h, uint64_t size) {
    if (size == 0) return false;
    char last = '\n';
    DWORD got = 0;
    OVERLAPPED at = At(size - 1);
    return ReadFile(h, &last, 1, &got, &at) && got == 1 && last != '\n';
}

std::string WriteAt(HANDLE h, uint64_t offset, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD put = 0;
        OVERLAPPED at = At(offset + done);
        if (!WriteFile(h, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &put, &at) ||
            put == 0)
            return ErrorText(GetLastError());
        done += put;
    }
    return FlushFileBuffers(h) ? std::string() : ErrorText(GetLastError());
}

}  // namespace

std::string AppendRecord(const TAppendPlace& place, const std::string& record) {
    const std::wstring path = WideText(place.Path);
    THandle file;
    uint64_t size = 0;
    if (std::string error = OpenLocked(path, file, size); !error.empty()) return error;
    std::string line = (EndsTorn(file.Get(), size) ? "\n" : "") + record + '\n';
    if (size > 0 && size + line.size() > place.Bound) {
        // The older file keeps its torn end, if it has one: the new file starts clean.
        if (!MoveFileExW(path.c_str(), WideText(place.OlderPath).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return ErrorText(GetLastError());
        if (std::string error = OpenLocked(path, file, size); !error.empty()) return error;
        line = (EndsTorn(file.Get(), size) ? "\n" : "") + record + '\n';
    }
    return WriteAt(file.Get(), size, line);
}

TRecordLines ReadRecordLines(const std::string& path) {
    TRecordLines result;
    const THandle file(CreateFileW(WideText(path).c_str(), GENERIC_READ, cShareAll, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) result.Error = ErrorText(error);
        return result;
    }
    result.Exists = true;
    if (GetFileType(file.Get()) != FILE_TYPE_DISK) {
        result.Error = "это не обычный файл";
        return result;
    }
    std::string bytes;
    char chunk[1 << 16];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), chunk, sizeof chunk, &got, nullptr)) {
            result.Error = ErrorText(GetLastError());
            return result;
        }
        if (got == 0) break;
        bytes.append(chunk, got);
    }
    result.Lines = WholeLines(bytes);
    return result;
}

}  // namespace kv
