#pragma once
// The stop requests of the flasher: SIGINT and SIGTERM on POSIX systems; Ctrl-C, Ctrl-Break and
// the console's closing (or the session's end) on Windows. The first one makes a waitable object
// ready that the main pump watches (the run then does what closing the window does); the second
// one ends the process at once with status 130. A closed console gives the process a few
// seconds only: Windows ends it then, signed off or not.
//
// Threading: install once, from the main thread, before other threads start.

#include "platform/Waitable.h"

namespace kv {

// False when the waitable object could not be made (the requests then keep their default
// action).
bool CatchStopSignals();
bool StopSignalsCaught();
// Ready after a stop request; valid once CatchStopSignals succeeded.
TWaitable StopSignalHandle();
// Takes what the request left on the object, so it is not ready again.
void DrainStopSignals();

}  // namespace kv
