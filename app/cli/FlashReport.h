#pragma once
// What the flasher tells at the end: the exit status of all ports, the JSON object of --json
// and the summary table of a run on several ports.
//
// Pure functions; any thread.

#include "app/cli/FlashRun.h"

#include <string>
#include <vector>

namespace kv {

// 0 when every port succeeded, otherwise the largest code among them.
int OverallExitCode(const std::vector<TFlashResult>& results);

// One port: the object itself; several: {"ports": [...], "exit_code": n}. UTF-8, one line.
std::string ResultsJson(const std::vector<TFlashResult>& results);

// A line per port: port, device version before, result, seconds; with a heading.
std::string SummaryTable(const std::vector<TFlashResult>& results);

// A word or two for an exit code: "written", "no answer", ...
const char* OutcomeName(int exitCode);

}  // namespace kv
