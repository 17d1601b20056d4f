#pragma once
// What the flasher tells at the end: the exit policy (one port's exit status and result word),
// the exit status of all ports, the JSON object of --json and the summary table of a run on
// several ports.
//
// Pure functions; any thread.

#include "app/cli/FlashRun.h"

#include <string>
#include <vector>

namespace kv {

// The flasher's exit statuses, as --help and the manual list them.
enum TExitCode : int {
    ecWritten = 0,
    ecUsage = 1,
    ecFileRefused = 2,
    ecPortFailed = 3,
    ecNoAnswer = 4,
    ecWrongDevice = 5,
    ecNotWritten = 6,
    ecWriteFailed = 7,
    ecInterrupted = 130
};

struct TExitStatus {
    int Code;
    const char* Word;  // "written", "no answer", ...
};

// The one place where a port's run becomes an exit status. The engine's outcome decides; a
// stop signal counts only where it was what ended the run:
//   setting the run up failed (trace)       1 usage
//   a stop signal, and the run ended by it  130 interrupted (also when no run had begun)
//   --check, the device needs the update    0 needs update
//   the engine's outcome otherwise          0 written (the device confirmed the image, also
//                                           when a signal came after), 2 file refused, 3 port
//                                           failed, 4 no answer, 5 wrong device, 6 not
//                                           written, 7 write failed, 130 interrupted
TExitStatus ExitStatusOf(const TFlashResult& result);

// Every code but 0 and 6 (nothing written, as decided) is a failure.
bool IsFailure(int exitCode);

// Several ports: 0 when every port succeeded; otherwise the largest code among the ports that
// failed; 6 only when none failed and some port wrote nothing.
int OverallExitCode(const std::vector<TFlashResult>& results);

// One port: the object itself; several (or a station's, however many): {"ports": [...],
// "exit_code": n}. UTF-8, one line.
std::string ResultsJson(const std::vector<TFlashResult>& results, bool station = false);

// A line per port: port, device version before, result, seconds; with a heading.
std::string SummaryTable(const std::vector<TFlashResult>& results);

// One port's result on one line: "result: written (0), device 1.05, 6.2 s".
std::string FlashResultLine(const TFlashResult& result);

// Station mode: a device the image was written to is updated; one that failed is failed; the
// rest (needed no update, or only checked) is skipped.
std::string StationTally(const std::vector<TFlashResult>& results);  // "updated 2, failed 1, skipped 0"
int StationExitCode(const std::vector<TFlashResult>& results);      // 0, or the largest failure

}  // namespace kv
