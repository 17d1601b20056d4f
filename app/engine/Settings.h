#pragma once
// The settings of the main window: the model, the firmware file and the port last chosen, kept
// in section "УСТРОЙСТВО" of the program's INI file (keys "Номер", "Файл", "Порт"), and the
// reply mode and the update journal set by hand in the same section ("БыстрыйОбмен", "Журнал").
//
// Where the file lives: beside the program (the program's path with its extension replaced by
// ".ini", or ".ini" appended when it has none) when its folder lets the file be replaced (a new
// file made there and renamed over it) and is not one of the system's program folders (/usr...,
// /bin, /sbin: an installed program, perhaps run by root); otherwise $XDG_CONFIG_HOME/kalvera-update/
// kalvera-update.ini ($HOME/.config when unset), which, when it does not exist yet, starts as a
// copy of the file beside the program, so an installation in a folder the operator cannot write
// keeps its port map and last choices. The environment variable KALVERA_UPDATE_INI names another
// file; it exists for tests only.
//
// The file is read and written through TIniFile, so code page 1251 files of the old program read
// correctly, and a save changes only the keys the window changed: other sections (the port map's
// [ПОРТЫ], written by the flasher or a second window too), other keys and what the operator
// edited while the window ran are kept. Unreadable values give the defaults; a file that could
// not be read at all, or that the operator made read-only, is never written (SettingsReadProblem
// says so once, at start). Threading: any thread, one object per thread.

#include "platform/Environment.h"
#include "platform/IniFile.h"

#include <cstdlib>
#include <functional>
#include <string>

namespace kv {

struct TSettings {
    int Number = -1;      // the kind of the chosen model (the tree's Tag); -1: none
    std::string File;     // the firmware file's path
    std::string Port;     // the text of the chosen port item
    // "БыстрыйОбмен=1" switches the engine's fast reply mode on for every run of the window (any
    // other value, or no key: off). Set by hand; the window reads it and never writes it.
    bool FastReplies = false;
    // "Журнал=" names the update journal's file, "Журнал=0" turns it off; without the key (or
    // empty) the default file (app/engine/UpdateJournal.h). Set by hand, never written.
    std::string Journal = {};
};

extern const char* const SettingsSection;  // "УСТРОЙСТВО"

// What the location depends on, apart from the program's own path.
struct TSettingsPlace {
    std::function<const char*(const char* name)> GetEnv = EnvironmentValue;
    // True when a file may be created in the folder and renamed there.
    std::function<bool(const std::string& folder)> FolderWritable;
};

// The settings file for the program at programPath. Creates the per-user folder (mode 0700) and
// carries the file beside the program over when that is the place chosen.
std::string SettingsFilePath(const std::string& programPath, const TSettingsPlace& place = {});

// Carries the file beside the program over to the per-user file, when there is none yet; a
// beside file that cannot be read is left where it is and the per-user file starts empty. The
// system's own SettingsFilePath calls it.
void CarryOverSettings(const std::string& beside, const std::string& perUser);

TSettings ReadSettings(const TIniFile& ini);

// What the operator is told, once at start, when the file exists but could not be read or is
// read-only; empty when it was read and may be written (or does not exist).
std::string SettingsReadProblem(const TIniFile& ini);

// Writes "Номер", "Файл" and "Порт" in this order, each only when it differs from what ini read
// (or last wrote), as one save (TIniSave): a file locked by another program costs one wait.
// Returns the reason of the first failure (empty on success); a key that fails does not keep the
// others from being written. A file that could not be read or is read-only is left alone and
// gives no reason here: SettingsReadProblem said it.
std::string WriteSettings(TIniFile& ini, const TSettings& settings);

}  // namespace kv
