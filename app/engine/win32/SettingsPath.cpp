// Where the settings file lives on Windows: beside the program for a portable copy (its folder
// takes a new file and is neither under Program Files nor under the Windows folder), otherwise
// per user under %APPDATA%. An installed copy run as administrator could write beside itself, but
// its file would then drift apart from the one its ordinary runs keep, and stay behind after the
// copy is removed. Paths go to the system as UTF-16.
#include "app/engine/Settings.h"

#include "platform/SafeFile.h"
#include "platform/win32/WideText.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <filesystem>
#include <system_error>

namespace kv {

namespace {

namespace fs = std::filesystem;

std::string BesideProgram(const std::string& programPath) {
    fs::path path(WideText(programPath));
    path.replace_extension(L".ini");
    return Utf8Text(path.wstring());
}

std::wstring KnownFolder(REFKNOWNFOLDERID id) {
    wchar_t* path = nullptr;
    std::wstring folder;
    if (SHGetKnownFolderPath(id, 0, nullptr, &path) == S_OK) folder = path;
    CoTaskMemFree(path);
    return folder;
}

// True when folder is root or lies under it; compared without regard to case, as the file
// system does.
bool Within(const std::wstring& folder, std::wstring root) {
    while (!root.empty() && (root.back() == L'\\' || root.back() == L'/')) root.pop_back();
    if (root.empty() || folder.size() < root.size()) return false;
    if (CompareStringOrdinal(folder.c_str(), static_cast<int>(root.size()), root.c_str(),
                             static_cast<int>(root.size()), TRUE) != CSTR_EQUAL)
        return false;
    return folder.size() == root.size() || folder[root.size()] == L'\\' ||
           folder[root.size()] == L'/';
}

// The folders of installed programs and of the system, as this Windows names them.
bool InstalledFolder(const std::string& folder) {
    const std::wstring wide = fs::path(WideText(folder)).lexically_normal().wstring();
    for (REFKNOWNFOLDERID id : {FOLDERID_ProgramFiles, FOLDERID_ProgramFilesX86, FOLDERID_Windows})
        if (Within(wide, KnownFolder(id))) return true;
    return false;
}

std::string PerUserFile(const TSettingsPlace& place) {
    const char* appData = place.GetEnv("APPDATA");
    const fs::path base = WideText(appData && *appData ? appData : ".");
    const fs::path folder = base / L"kalvera-update";
    std::error_code error;
    fs::create_directories(folder, error);
    return Utf8Text((folder / L"kalvera-update.ini").wstring());
}

}  // namespace

std::string SettingsFilePath(const std::string& programPath, const TSettingsPlace& place) {
    if (const char* forced = place.GetEnv("KALVERA_UPDATE_INI"); forced && *forced) return forced;
    const auto writable = place.FolderWritable ? place.FolderWritable : FolderWritable;
    const std::string beside = BesideProgram(programPath);
    const std::string folder = Utf8Text(fs::path(WideText(beside)).parent_path().wstring());
    if (!InstalledFolder(folder) && writable(folder)) return beside;
    const std::string perUser = PerUserFile(place);
    CarryOverSettings(beside, perUser);
    return perUser;
}

}  // namespace kv
