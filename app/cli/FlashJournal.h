#pragma once
// The flasher's side of the update journal: which file its runs append to (--journal,
// --no-journal), the adapter's name for a record, and --history.
//
// Threading: the main thread (the port map's).

#include "app/cli/FlashOptions.h"
#include "app/cli/FlashTarget.h"

#include <cstdio>
#include <string>

namespace kv {

// The file the runs append to; empty with --no-journal.
std::string FlashJournalPath(const TFlashOptions& options);

// The device's name as the system's port list shows it, without its " (COM<n>)"; empty when
// the port is not in the list.
std::string AdapterNameOf(const TPortTarget& port, TPortMap& map);

// --history: the table or CSV on out; 0, or 1 (after a line on err) when the journal cannot
// be read.
int PrintHistory(const TFlashOptions& options, std::FILE* out, std::FILE* err);

}  // namespace kv
