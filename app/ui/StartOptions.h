#pragma once
// The command line of kalvera-update: --help and --version answer without a window (and without
// a display); --trace FILE writes the protocol trace (link/TraceLog.h); any other option that
// starts with "--" is a usage error. Options with a single dash are Qt's own (-platform NAME,
// -display NAME, ...) and are left to QApplication.
//
// Also the reason a start failed: Qt ends the process when it finds no display; StartGuard turns
// that end into one line that says why and exit status 2, instead of an abort.
//
// Threading: main thread, before and while QApplication is made.

#include <cstdint>
#include <string>

namespace kv {

enum TStartAction : uint8_t { saRun, saHelp, saVersion, saUsageError };

struct TStartOptions {
    TStartAction Action = saRun;
    std::string Trace;  // empty: no trace
    std::string Error;  // saUsageError: what was wrong
};

TStartOptions ParseStartOptions(int argc, char** argv);

const char* StartUsage();

// Exit status of a start that failed.
constexpr int cStartFailed = 2;

// From now until EndStartGuard, a fatal Qt message ends the program with "kalvera-update:
// cannot start: <message>" and cStartFailed.
void BeginStartGuard();
void EndStartGuard();

}  // namespace kv
