// The journal's file and the history, for the flasher.
#include "app/cli/FlashJournal.h"

#include "app/cli/FlashHistory.h"
#include "app/engine/UpdateJournal.h"
#include "platform/PrintableText.h"

namespace kv {

std::string FlashJournalPath(const TFlashOptions& o) {
    if (o.NoJournal) return {};
    return o.Journal.empty() ? DefaultJournalPath() : o.Journal;
}

int PrintHistory(const TFlashOptions& o, std::FILE* out, std::FILE* err) {
    const THistoryFilter filter{o.Since, o.Ports.empty() ? std::string() : o.Ports.front(), o.Model};
    std::string error;
    const auto records = ReadHistory(FlashJournalPath(o), filter, error);
    if (!records) {
        std::fprintf(err, "kalvera-flash: журнал обновлений не прочитан: %s\n", PrintableLine(error).c_str());
        return 1;
    }
    const std::string text = o.Csv ? HistoryCsv(*records) : HistoryTable(*records);
    std::fwrite(text.data(), 1, text.size(), out);
    return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 1;
}

}  // namespace kv
