// Reading and replacing a small file on Windows: wide paths; the update under a lock file beside
// it (the file itself is replaced, so it cannot carry the lock) that lives only while it is
// held; failures in the system's own words; and the replace through a
// temporary sibling written through to the disk and moved over the target (ReplaceFileW keeps
// the target's attributes and security; MoveFileExW where there is no target yet).
#include "platform/SafeFile.h"

#include "platform/win32/FileHandle.h"
#include "platform/win32/SystemErrorText.h"
#include "platform/win32/WideText.h"

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string_view>
#include <thread>

namespace kv {

namespace {

constexpr std::wstring_view cTempMark = L".kvtmp-";

std::string ErrorText(DWORD error) { return SystemErrorText(error); }

std::wstring FolderOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// A temporary sibling that is still there and can be deleted was left by a writer that died:
// a living writer holds its file open without letting it be deleted (all but the moment between
// its close and the move, which the move then reports as a failed save).
void RemoveStaleTemps(const std::wstring& target) {
    WIN32_FIND_DATAW found;
    const std::wstring pattern = target + std::wstring(cTempMark) + L"*";
    const HANDLE find = FindFirstFileW(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        DeleteFileW((FolderOf(target) + found.cFileName).c_str());
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

bool WriteAll(HANDLE h, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD put = 0;
        if (!WriteFile(h, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &put,
                       nullptr) ||
            put == 0)
            return false;
        done += put;
    }
    return true;
}

// Empty, or why the file was not replaced; on failure the target is unchanged and no temporary
// file is left.
std::string Replace(const std::wstring& target, const std::string& bytes) {
    RemoveStaleTemps(target);
    std::wstring temp;
    THandle file(INVALID_HANDLE_VALUE);
    for (int attempt = 0; attempt < 100 && !file.Valid(); ++attempt) {
        temp = target + std::wstring(cTempMark) + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(attempt);
        file.Reset(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr));
        if (!file.Valid() && GetLastError() != ERROR_FILE_EXISTS) return ErrorText(GetLastError());
    }
    if (!file.Valid()) return ErrorText(ERROR_FILE_EXISTS);
    DWORD error = 0;
    if (!WriteAll(file.Get(), bytes) || !FlushFileBuffers(file.Get())) error = GetLastError();
    file.Reset();
    if (error == 0) {
        const bool replaced =
            GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES
                ? ReplaceFileW(target.c_str(), temp.c_str(), nullptr,
                               REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                : MoveFileExW(temp.c_str(), target.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (!replaced) error = GetLastError();
    }
    if (error != 0) DeleteFileW(temp.c_str());
    return error == 0 ? std::string() : ErrorText(error);
}

// A lock file that is there, or still going: a writer's handle is its only one, but a scanner
// that holds it open for its attributes keeps it in deletion for a moment, when opening it and
// asking for its attributes are both refused.
bool LockFileThere(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES ||
           GetLastError() == ERROR_ACCESS_DENIED;
}

// The lock is the file beside the target, open by one writer at a time and gone with its
// handle: nothing stays behind (after an elevated run, not in Program Files either). A writer
// that finds it taken tries again until the deadline. 0, or the system's error code
// (ERROR_SHARING_VIOLATION: still taken at the end).
DWORD TakeLock(THandle& lock, const std::wstring& target, TSteadyTime until) {
    const std::wstring path = target + L".kvlock";
    for (;;) {
        lock.Reset(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE,
                               nullptr));
        if (lock.Valid()) return 0;
        const DWORD error = GetLastError();
        const bool taken = error == ERROR_SHARING_VIOLATION ||
                           (error == ERROR_ACCESS_DENIED && LockFileThere(path));
        if (!taken || std::chrono::steady_clock::now() >= until) return error;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

TFileContent ReadSafeFile(const std::string& path, size_t maxSize) {
    TFileContent result;
    const std::wstring wide = WideText(path);
    const THandle file(CreateFileW(wide.c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file.Valid()) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) result.Error = ErrorText(error);
        return result;
    }
    result.Exists = true;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    result.ReadOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
    if (GetFileType(file.Get()) != FILE_TYPE_DISK) {
        result.Error = "это не обычный файл";
    } else if (!GetFileSizeEx(file.Get(), &size)) {
        result.Error = ErrorText(GetLastError());
    } else if (static_cast<uint64_t>(size.QuadPart) > maxSize) {
        result.Error = FileTooBigText(maxSize);
    } else {
        result.Bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        if (!ReadFile(file.Get(), result.Bytes.data(), static_cast<DWORD>(result.Bytes.size()), &got,
                      nullptr))
            result.Error = ErrorText(GetLastError());
        result.Bytes.resize(got);
    }
    if (!result.Error.empty()) result.Bytes.clear();
    return result;
}

std::string UpdateSafeFile(const std::string& path, size_t maxSize, const TFileChange& change,
                           TSteadyTime lockUntil) {
    const std::wstring target = WideText(path);
    THandle lock(INVALID_HANDLE_VALUE);
    if (const DWORD error = TakeLock(lock, target, lockUntil); error != 0)
        return error == ERROR_SHARING_VIOLATION ? "файл занят другой программой" : ErrorText(error);
    const TFileContent now = ReadSafeFile(path, maxSize);
    if (!now.Error.empty()) return now.Error;
    if (now.ReadOnly) return ErrorText(ERROR_ACCESS_DENIED);
    std::string refusal;
    const std::optional<std::string> bytes = change(now, refusal);
    if (!refusal.empty() || !bytes) return refusal;
    return Replace(target, *bytes);
}

// Asked of the folder itself by making a file there: its access list, a read-only medium and
// the redirection of protected folders all have their say.
bool FolderWritable(const std::string& folder) {
    const std::wstring probe =
        (std::filesystem::path(WideText(folder.empty() ? "." : folder)) / L".kvprobe-").wstring() +
        std::to_wstring(GetCurrentProcessId());
    const HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

}  // namespace kv
