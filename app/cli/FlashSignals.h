#pragma once
// The ways the flasher's operator goes away. On POSIX systems: SIGINT, SIGTERM and SIGHUP (the
// terminal closed), and standard output or error closed by their reader. On Windows: Ctrl-C,
// Ctrl-Break and the console's closing (or the session's end). The first stop request makes a
// waitable object ready that the main pump watches (the run then does what closing the window
// does); the second one ends the process at once with status 130. SIGPIPE is ignored from the
// start (IgnoreClosedPipes), so a write to a closed pipe fails instead of killing the process
// mid-write, be it a usage error, a list or a run; during runs the pump learns of the closed pipe
// through PipedOutputs and stops the runs as a signal would. The console's close and the
// session's end give the process about 5 s: a second such notice does not end it at once, and
// after 4 s it ends itself with status 130, signed off or not.
//
// Threading: install once, from the main thread, before other threads start.

#include "platform/Waitable.h"

#include <vector>

namespace kv {

// First thing in main: nothing is written before it. No-op on Windows, where a closed pipe
// fails the write and sends no signal.
void IgnoreClosedPipes();
// False when the waitable object could not be made (the requests then keep their default
// action).
bool CatchStopSignals();
bool StopSignalsCaught();
// Ready after a stop request; valid once CatchStopSignals succeeded.
TWaitable StopSignalHandle();
// Takes what the request left on the object, so it is not ready again.
void DrainStopSignals();
// A stop request has come since CatchStopSignals (drained or not).
bool StopRequestedYet();

// Standard output or error where it is a pipe the pump can watch: ready once its reader has
// closed it, and not before (a terminal's hang-up comes as a stop request). None on Windows.
struct TPipedOutput {
    TWaitable Handle;
    const char* Name;  // "standard output", "standard error"
};
std::vector<TPipedOutput> PipedOutputs();

}  // namespace kv
