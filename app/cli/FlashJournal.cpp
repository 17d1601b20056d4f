// The journal's file, the adapter's name and the history, for the flasher.
#include "app/cli/FlashJournal.h"

#include "app/cli/FlashHistory.h"
#include "app/engine/UpdateJournal.h"
#include "link/ComFriendlyName.h"
#include "platform/PrintableText.h"

namespace kv {

std::string FlashJournalPath(const TFlashOptions& o) {
    if (o.NoJournal) return {};
    return o.Journal.empty() ? DefaultJournalPath() : o.Journal;
}

std::string AdapterNameOf(const TPortTarget& port, TPortMap& map) {
    std::optional<uint8_t> number = TPortMap::PortNumber(port.Given);
    for (const auto& [n, path] : map.Entries())
        if (!number && path == port.Path) number = n;
    if (!number) return {};
    std::vector<TDevice> devices;
    GetPortDevices(devices, map);
    const std::string suffix = " (" + TPortMap::PortName(*number) + ")";
    for (const TDevice& d : devices)
        if (d.FriendlyName.ends_with(suffix)) return d.FriendlyName.substr(0, d.FriendlyName.size() - suffix.size());
    return {};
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
