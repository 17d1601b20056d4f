// The journal read back: filtered records, as a table or as CSV.
#include "app/cli/FlashHistory.h"

#include "app/engine/UpdateJournal.h"
#include "platform/AppendFile.h"
#include "platform/PrintableText.h"

#include <array>
#include <cctype>

namespace kv {

namespace {

constexpr size_t cColumns = 6;
using TRow = std::array<std::string, cColumns>;

std::string Versions(const TJournalRecord& r) {
    return (r.VersionBefore.empty() ? "-" : r.VersionBefore) + " -> " +
           (r.VersionAfter.empty() ? "-" : r.VersionAfter);
}

TRow RowOf(const TJournalRecord& r) {
    return {r.Time, r.Port, r.Model, Versions(r), r.FilePath,
            r.Outcome + " (" + std::to_string(r.ExitCode) + ")"};
}

// Characters, not bytes: model names are Cyrillic.
size_t Width(const std::string& text) {
    size_t width = 0;
    for (unsigned char c : text) width += (c & 0xC0) != 0x80;
    return width;
}

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

bool Digits(const std::string& text, size_t from, size_t count) {
    for (size_t i = from; i < from + count; ++i)
        if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

}  // namespace

bool IsHistoryDate(const std::string& t) {
    const bool date = t.size() >= 10 && Digits(t, 0, 4) && t[4] == '-' && Digits(t, 5, 2) &&
                      t[7] == '-' && Digits(t, 8, 2);
    return date && (t.size() == 10 || t[10] == 'T');
}

bool HistoryMatches(const TJournalRecord& r, const THistoryFilter& f) {
    // ISO 8601 times of one form sort as text; a bare date is the start of its day.
    if (!f.Since.empty() && r.Time < f.Since) return false;
    if (!f.Port.empty() && r.Port != f.Port && r.DevicePath != f.Port) return false;
    if (!f.Model.empty() && r.Model != f.Model && std::to_string(r.Kind) != f.Model) return false;
    return true;
}

std::optional<std::vector<TJournalRecord>> ReadHistory(const std::string& journalPath,
                                                       const THistoryFilter& filter,
                                                       std::string& error) {
    std::vector<TJournalRecord> records;
    for (const std::string& path : {OlderJournalPath(journalPath), journalPath}) {
        const TRecordLines file = ReadRecordLines(path);
        if (!file.Error.empty()) {
            error = path + ": " + file.Error;
            return std::nullopt;
        }
        for (const std::string& line : file.Lines)
            if (auto record = ParseJournalLine(line); record && HistoryMatches(*record, filter))
                records.push_back(std::move(*record));
    }
    return records;
}

std::string HistoryTable(const std::vector<TJournalRecord>& records) {
    std::vector<TRow> rows{{"time", "port", "model", "version", "file", "outcome"}};
    rows.reserve(records.size() + 1);
    for (const TJournalRecord& r : records) {
        TRow row = RowOf(r);
        for (std::string& cell : row) cell = PrintableName(cell);
        rows.push_back(std::move(row));
    }
    std::array<size_t, cColumns> widths{};
    for (const TRow& row : rows)
        for (size_t c = 0; c < cColumns; ++c) widths[c] = std::max(widths[c], Width(row[c]));
    std::string table;
    for (const TRow& row : rows) {
        for (size_t c = 0; c < cColumns; ++c) {
            table += row[c];
            if (c + 1 < cColumns) table.append(widths[c] - Width(row[c]) + 2, ' ');
        }
        table += '\n';
    }
    return table;
}

std::string HistoryCsv(const std::vector<TJournalRecord>& records) {
    std::string csv = "time,port,model,version_before,version_after,file,outcome,exit_code\r\n";
    for (const TJournalRecord& r : records) {
        for (const std::string& field :
             {r.Time, r.Port, r.Model, r.VersionBefore, r.VersionAfter, r.FilePath, r.Outcome})
            csv += CsvField(field) + ',';
        csv += std::to_string(r.ExitCode) + "\r\n";
    }
    return csv;
}

}  // namespace kv
