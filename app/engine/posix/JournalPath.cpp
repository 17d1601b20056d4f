// Where the journal lives on a POSIX system: the user's state folder (XDG).
#include "app/engine/UpdateJournal.h"

#include "platform/Environment.h"

#include <filesystem>
#include <system_error>

namespace kv {

std::string DefaultJournalPath() {
    namespace fs = std::filesystem;
    const char* state = EnvironmentValue("XDG_STATE_HOME");
    fs::path base;
    if (state && *state) {
        base = state;
    } else {
        const char* home = EnvironmentValue("HOME");
        base = fs::path(home && *home ? home : ".") / ".local" / "state";
    }
    const fs::path folder = base / "kalvera-update";
    std::error_code error;
    if (fs::create_directories(folder, error)) fs::permissions(folder, fs::perms::owner_all, error);
    return (folder / "journal.jsonl").string();
}

}  // namespace kv
