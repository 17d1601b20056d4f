// Where the settings file lives on Windows: beside the program when a file can be made in its
// folder, otherwise per user under %APPDATA%. Paths go to the system as UTF-16.
#include "app/engine/Settings.h"

#include "platform/SafeFile.h"
#include "platform/win32/WideText.h"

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
    if (writable(folder)) return beside;
    const std::string perUser = PerUserFile(place);
    CarryOverSettings(beside, perUser);
    return perUser;
}

}  // namespace kv
