// Where the journal lives on Windows: the user's local application data. Paths go to the
// system as UTF-16.
#include "app/engine/UpdateJournal.h"

#include "platform/Environment.h"
#include "platform/win32/WideText.h"

#include <filesystem>
#include <system_error>

namespace kv {

std::string DefaultJournalPath() {
    namespace fs = std::filesystem;
    const char* local = EnvironmentValue("LOCALAPPDATA");
    const fs::path folder = fs::path(WideText(local && *local ? local : ".")) / L"kalvera-update";
    std::error_code error;
    fs::create_directories(folder, error);
    return Utf8Text((folder / L"journal.jsonl").wstring());
}

}  // namespace kv
