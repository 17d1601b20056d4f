// Where the settings file lives on a POSIX system: beside the program when its folder is
// writable and not a system folder, otherwise per user under the XDG configuration folder.
#include "app/engine/Settings.h"

#include "platform/SafeFile.h"

#include <filesystem>
#include <system_error>

namespace kv {

namespace {

namespace fs = std::filesystem;

// A program the package manager installed (under /usr, or in /bin and /sbin) never keeps its
// settings beside itself: run by root it could write there, and the file would belong to no
// package.
bool SystemProgramFolder(const std::string& folder) {
    return folder == "/usr" || folder.starts_with("/usr/") || folder == "/bin" || folder == "/sbin";
}

std::string BesideProgram(const std::string& programPath) {
    fs::path path(programPath);
    path.replace_extension(".ini");
    return path.string();
}

std::string PerUserFile(const TSettingsPlace& place) {
    const char* config = place.GetEnv("XDG_CONFIG_HOME");
    fs::path base;
    if (config && *config) {
        base = config;
    } else {
        const char* home = place.GetEnv("HOME");
        base = fs::path(home && *home ? home : ".") / ".config";
    }
    const fs::path folder = base / "kalvera-update";
    std::error_code error;
    if (fs::create_directories(folder, error)) fs::permissions(folder, fs::perms::owner_all, error);
    return (folder / "kalvera-update.ini").string();
}

}  // namespace

std::string SettingsFilePath(const std::string& programPath, const TSettingsPlace& place) {
    if (const char* forced = place.GetEnv("KALVERA_UPDATE_INI"); forced && *forced) return forced;
    const auto writable = place.FolderWritable ? place.FolderWritable : FolderWritable;
    const std::string beside = BesideProgram(programPath);
    const std::string folder = fs::path(beside).parent_path().string();
    if (!SystemProgramFolder(folder) && writable(folder)) return beside;
    const std::string perUser = PerUserFile(place);
    CarryOverSettings(beside, perUser);
    return perUser;
}

}  // namespace kv
