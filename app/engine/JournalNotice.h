#pragma once
// What the window shows in the notice's place when a journal record could not be written.
// Pure; any thread.

#include <string>

namespace kv {

// "Журнал обновлений не записан:" and the reason, on two lines.
inline std::string JournalNoticeText(const std::string& reason) {
    return "Журнал обновлений не записан:\n" + reason;
}

}  // namespace kv
