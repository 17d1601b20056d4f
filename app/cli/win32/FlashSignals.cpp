// The stop requests through the console's control handler, which Windows runs on a thread of
// its own: it sets an event for the main pump.
#include "app/cli/FlashSignals.h"

#include <windows.h>

#include <atomic>

namespace kv {

namespace {

HANDLE GStop = nullptr;
std::atomic<int> GRequests{0};

BOOL WINAPI OnControl(DWORD kind) {
    if (++GRequests > 1) ExitProcess(130);
    SetEvent(GStop);
    // Returning from a close, logoff or shutdown notice ends the process at once: wait here
    // instead, while the main thread signs off and exits with the run's status.
    if (kind == CTRL_CLOSE_EVENT || kind == CTRL_LOGOFF_EVENT || kind == CTRL_SHUTDOWN_EVENT)
        Sleep(INFINITE);
    return TRUE;
}

}  // namespace

void IgnoreClosedPipes() {}

bool CatchStopSignals() {
    GStop = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!GStop) return false;
    // A console started with Ctrl-C ignored (a child of "start /b") would not see it otherwise.
    SetConsoleCtrlHandler(nullptr, FALSE);
    return SetConsoleCtrlHandler(OnControl, TRUE) != 0;
}

bool StopSignalsCaught() { return GStop != nullptr; }

TWaitable StopSignalHandle() { return GStop; }

void DrainStopSignals() {}  // an auto-reset event has reset itself on the wait

bool StopRequestedYet() { return GRequests > 0; }

// A console's pipe gives no sign of its reader going away until a write fails.
std::vector<TPipedOutput> PipedOutputs() { return {}; }

}  // namespace kv
