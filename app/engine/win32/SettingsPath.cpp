// Where the settings file lives on Windows: beside the program when a file can be made in its
// folder, otherwise per user under %APPDATA%. Paths go to the system as UTF-16.
#include "app/engine/Settings.h"

#include "platform/IniFileDisk.h"
#include "platform/win32/WideText.h"

#include <windows.h>
#undef ReplaceFile  // the system's macro for ReplaceFileW, not ini::ReplaceFile

#include <filesystem>
#include <system_error>

namespace kv {

namespace {

namespace fs = std::filesystem;

// Asked of the folder itself by making a file there: its access list, a read-only medium and
// the redirection of protected folders all have their say.
bool DefaultFolderWritable(const std::string& folder) {
    const std::wstring probe =
        (fs::path(WideText(folder.empty() ? "." : folder)) / L".kvprobe-").wstring() +
        std::to_wstring(GetCurrentProcessId());
    const HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

std::string BesideProgram(const std::string& programPath) {
    fs::path path(WideText(programPath));
    path.replace_extension(L".ini");
    return Utf8Text(path.wstring());
}

// The values kept beside the program go on in the per-user file; a beside file that cannot be
// read is left where it is and the per-user file starts empty.
void CarryOver(const std::string& beside, const std::string& perUser) {
    std::error_code error;
    if (fs::exists(WideText(perUser), error) || !fs::is_regular_file(WideText(beside), error))
        return;
    const ini::TFileBytes old = ini::ReadFileBytes(beside);
    if (old.Error.empty() && !old.Bytes.empty()) ini::ReplaceFile(perUser, old.Bytes);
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
    const auto writable = place.FolderWritable ? place.FolderWritable : DefaultFolderWritable;
    const std::string beside = BesideProgram(programPath);
    const std::string folder = Utf8Text(fs::path(WideText(beside)).parent_path().wstring());
    if (writable(folder)) return beside;
    const std::string perUser = PerUserFile(place);
    CarryOver(beside, perUser);
    return perUser;
}

}  // namespace kv
