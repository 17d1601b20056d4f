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

// One port: the object itself; several (or a station's, however many): {"ports": [...],
// "exit_code": n}. UTF-8, one line.
std::string ResultsJson(const std::vector<TFlashResult>& results, bool station = false);

// A line per port: port, device version before, result, seconds; with a heading.
std::string SummaryTable(const std::vector<TFlashResult>& results);

// A word or two for an exit code: "written", "no answer", ...
const char* OutcomeName(int exitCode);

// One port's result on one line: "result: written (0), device 1.05, 6.2 s".
std::string FlashResultLine(const TFlashResult& result);

// Station mode: a device that needed no update is skipped, one not written for any other
// reason has failed.
std::string StationTally(const std::vector<TFlashResult>& results);  // "updated 2, failed 1, skipped 0"
int StationExitCode(const std::vector<TFlashResult>& results);      // 0, or the largest failure

}  // namespace kv
