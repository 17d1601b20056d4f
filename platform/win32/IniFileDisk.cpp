// The INI file's disk side on Windows: wide paths, and the replace through a temporary sibling
// written through to the disk and moved over the target (ReplaceFileW keeps the target's
// attributes and security; MoveFileExW where there is no target yet).
#include "platform/IniFileDisk.h"

#include "platform/win32/WideText.h"

#include <windows.h>
#undef ReplaceFile  // the system's macro for ReplaceFileW, not ini::ReplaceFile

#include <cstring>
#include <string_view>

namespace kv::ini {

namespace {

constexpr std::wstring_view cTempMark = L".kvtmp-";

class THandle {
public:
    explicit THandle(HANDLE h) : FHandle(h) {}
    ~THandle() { Reset(); }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    HANDLE Get() const { return FHandle; }
    bool Valid() const { return FHandle != INVALID_HANDLE_VALUE; }
    void Reset(HANDLE h = INVALID_HANDLE_VALUE) {
        if (Valid()) CloseHandle(FHandle);
        FHandle = h;
    }

private:
    HANDLE FHandle;
};

std::string ErrorText(DWORD error) { return std::strerror(ErrnoOf(error)); }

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

}  // namespace

TFileBytes ReadFileBytes(const std::string& path) {
    TFileBytes result;
    const THandle file(CreateFileW(WideText(path).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file.Valid()) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            result.Error = ErrorText(error);
    } else if (GetFileType(file.Get()) != FILE_TYPE_DISK) {
        result.Error = "это не обычный файл";
    } else if (!GetFileSizeEx(file.Get(), &size)) {
        result.Error = ErrorText(GetLastError());
    } else if (static_cast<uint64_t>(size.QuadPart) > cMaxFileSize) {
        result.Error = "файл больше 1 МиБ";
    } else {
        result.Bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        if (!ReadFile(file.Get(), result.Bytes.data(), static_cast<DWORD>(result.Bytes.size()),
                      &got, nullptr))
            result.Error = ErrorText(GetLastError());
        result.Bytes.resize(got);
    }
    if (!result.Error.empty()) result.Bytes.clear();
    return result;
}

int ReplaceFile(const std::string& path, const std::string& bytes) {
    const std::wstring target = WideText(path);
    RemoveStaleTemps(target);
    std::wstring temp;
    THandle file(INVALID_HANDLE_VALUE);
    for (int attempt = 0; attempt < 100 && !file.Valid(); ++attempt) {
        temp = target + std::wstring(cTempMark) + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(attempt);
        file.Reset(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr));
        if (!file.Valid() && GetLastError() != ERROR_FILE_EXISTS) return ErrnoOf(GetLastError());
    }
    if (!file.Valid()) return EEXIST;
    DWORD error = 0;
    if (!WriteAll(file.Get(), bytes) || !FlushFileBuffers(file.Get())) error = GetLastError();
    file.Reset();
    if (error == 0) {
        const bool replaced =
            GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES
                ? ::ReplaceFileW(target.c_str(), temp.c_str(), nullptr,
                               REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                : MoveFileExW(temp.c_str(), target.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (!replaced) error = GetLastError();
    }
    if (error != 0) DeleteFileW(temp.c_str());
    return error == 0 ? 0 : ErrnoOf(error);
}

}  // namespace kv::ini
