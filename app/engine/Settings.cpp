#include "app/engine/Settings.h"

#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace kv {

const char* const SettingsSection = "УСТРОЙСТВО";

namespace {

namespace fs = std::filesystem;

bool DefaultFolderWritable(const std::string& folder) {
    return access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0;
}

bool DefaultFileExists(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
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
    if (fs::create_directories(folder, error)) chmod(folder.c_str(), 0700);
    return (folder / "kalvera-update.ini").string();
}

}  // namespace

std::string SettingsFilePath(const std::string& programPath, const TSettingsPlace& place) {
    if (const char* forced = place.GetEnv("KALVERA_UPDATE_INI"); forced && *forced) return forced;
    const auto exists = place.FileExists ? place.FileExists : DefaultFileExists;
    const auto writable = place.FolderWritable ? place.FolderWritable : DefaultFolderWritable;
    const std::string beside = BesideProgram(programPath);
    if (exists(beside) || writable(fs::path(beside).parent_path().string())) return beside;
    return PerUserFile(place);
}

TSettings ReadSettings(const TIniFile& ini) {
    TSettings settings;
    settings.Number = ini.ReadInteger(SettingsSection, "Номер", -1);
    settings.File = ini.ReadString(SettingsSection, "Файл", "");
    settings.Port = ini.ReadString(SettingsSection, "Порт", "");
    settings.FastReplies = ini.ReadInteger(SettingsSection, "БыстрыйОбмен", 0) == 1;
    return settings;
}

std::string WriteSettings(TIniFile& ini, const TSettings& settings) {
    // Every key is tried (a value the file cannot hold spoils only itself); the first reason is
    // kept, so a file that cannot be written at all is reported once.
    std::string error;
    auto note = [&ini, &error](bool written) {
        if (!written && error.empty())
            error = ini.LastError().empty() ? std::string("Файл настроек не записан.") : ini.LastError();
    };
    note(ini.WriteInteger(SettingsSection, "Номер", settings.Number));
    note(ini.WriteString(SettingsSection, "Файл", settings.File));
    note(ini.WriteString(SettingsSection, "Порт", settings.Port));
    return error;
}

}  // namespace kv
