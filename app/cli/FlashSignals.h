#pragma once
// The ways the flasher's operator goes away: SIGINT, SIGTERM and SIGHUP (the terminal closed),
// and standard output or error closed by their reader. The first stop signal becomes a readable
// descriptor that the main pump watches (the run then does what closing the window does); the
// second one ends the process at once with status 130. SIGPIPE is ignored, so a write to a
// closed pipe fails instead of killing the process mid-write; the pump learns of the closed
// pipe through PipedOutputs and stops the runs as a signal would.
//
// Threading: install once, from the main thread, before other threads start.

#include <vector>

namespace kv {

// False when the descriptor could not be made (the stop signals then keep their default action;
// SIGPIPE is ignored all the same).
bool CatchStopSignals();
// Readable after a stop signal; -1 before CatchStopSignals succeeded.
int StopSignalFd();
// Reads what is waiting on the descriptor.
void DrainStopSignals();

// Standard output and error where they are pipes: a poll for reading reports an error on such a
// descriptor once its reader has closed it, and nothing before (other kinds of output are not
// watched: a terminal's hang-up comes as SIGHUP).
std::vector<int> PipedOutputs();

}  // namespace kv
