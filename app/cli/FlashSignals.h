#pragma once
// SIGINT and SIGTERM for the flasher: the first one becomes a readable descriptor that the main
// pump watches (the run then does what closing the window does); the second one ends the
// process at once with status 130.
//
// Threading: install once, from the main thread, before other threads start.

namespace kv {

// False when the descriptor could not be made (the signals then keep their default action).
bool CatchStopSignals();
// Readable after a stop signal; -1 before CatchStopSignals succeeded.
int StopSignalFd();
// Reads what is waiting on the descriptor.
void DrainStopSignals();

}  // namespace kv
