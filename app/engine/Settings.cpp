#include "app/engine/Settings.h"

#include "platform/SafeFile.h"

namespace kv {

const char* const SettingsSection = "УСТРОЙСТВО";

void CarryOverSettings(const std::string& beside, const std::string& perUser) {
    constexpr size_t cEnough = 1 << 20;  // a bigger file does not read as settings either
    const TFileContent old = ReadSafeFile(beside, cEnough);
    if (!old.Error.empty() || old.Bytes.empty()) return;
    UpdateSafeFile(perUser, cEnough, [&old](const TFileContent& now, std::string&) {
        return now.Exists ? std::nullopt : std::optional(old.Bytes);
    });
}

std::string SettingsReadProblem(const TIniFile& ini) {
    if (ini.ReadOnly())
        return "Файл настроек " + ini.FileName() + " только для чтения.\n"
               "Файл оставлен как есть: программа взяла настройки из него, но не сохранит их.";
    if (ini.ReadError().empty()) return {};
    return ini.ReadError() +
           "\nФайл оставлен как есть: программа работает с настройками по умолчанию и не сохранит их.";
}

TSettings ReadSettings(const TIniFile& ini) {
    TSettings settings;
    settings.Number = ini.ReadInteger(SettingsSection, "Номер", -1);
    settings.File = ini.ReadString(SettingsSection, "Файл", "");
    settings.Port = ini.ReadString(SettingsSection, "Порт", "");
    settings.FastReplies = ini.ReadInteger(SettingsSection, "БыстрыйОбмен", 0) == 1;
    settings.Journal = ini.ReadString(SettingsSection, "Журнал", "");
    return settings;
}

std::string WriteSettings(TIniFile& ini, const TSettings& settings) {
    if (!ini.ReadError().empty() || ini.ReadOnly()) return {};
    // Every key is tried (a value the file cannot hold spoils only itself); the first reason is
    // kept, so a file that cannot be written at all is reported once.
    const TIniSave save(&ini);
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
