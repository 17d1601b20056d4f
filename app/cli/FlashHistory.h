#pragma once
// kalvera-flash --history: the update journal as a table for a person or as CSV for a
// spreadsheet: time, port, model, version before -> after, file, outcome. The older file
// (journal.1.jsonl) is read first, then the journal; a line that is no record (a torn last line)
// is passed over.
//
// Threading: any thread.

#include "app/engine/JournalRecord.h"

#include <optional>
#include <string>
#include <vector>

namespace kv {

struct THistoryFilter {
    std::string Since;  // "YYYY-MM-DD" or a longer ISO 8601 UTC time; empty: all
    std::string Port;   // as the record names it (COM<n>) or its device path; empty: all
    std::string Model;  // the catalogue's name or the kind number; empty: all
};

// True for "YYYY-MM-DD", optionally followed by "T" and the time of day.
bool IsHistoryDate(const std::string& text);

bool HistoryMatches(const TJournalRecord& record, const THistoryFilter& filter);

// The records that match, oldest first; nothing (and why in error) when a journal file exists
// but cannot be read. A journal that does not exist yet has no records.
std::optional<std::vector<TJournalRecord>> ReadHistory(const std::string& journalPath,
                                                       const THistoryFilter& filter,
                                                       std::string& error);

// The table, with a heading and columns as wide as their widest text; or CSV (RFC 4180, a
// heading line, CR LF line ends).
std::string HistoryTable(const std::vector<TJournalRecord>& records);
std::string HistoryCsv(const std::vector<TJournalRecord>& records);

}  // namespace kv
