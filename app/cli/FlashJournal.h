#pragma once
// The flasher's side of the update journal: which file its runs append to (--journal,
// --no-journal) and --history.
//
// Threading: the main thread.

#include "app/cli/FlashOptions.h"

#include <cstdio>
#include <string>

namespace kv {

// The file the runs append to; empty with --no-journal.
std::string FlashJournalPath(const TFlashOptions& options);

// --history: the table or CSV on out; 0, or 1 (after a line on err) when the journal cannot
// be read.
int PrintHistory(const TFlashOptions& options, std::FILE* out, std::FILE* err);

}  // namespace kv
