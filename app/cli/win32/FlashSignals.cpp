// The stop requests through the console's control handler, which Windows runs on a thread of
// its own: it sets an event for the main pump.
#include "app/cli/FlashSignals.h"

#include <windows.h>

#include <atomic>

namespace kv {

namespace {

HANDLE GStop = nullptr;
std::atomic<int> GRequests{0};

// The console's close and the session's end (log-off, shutdown) give the process about 5 s, and
// end it once the handler returns: the handler waits instead while the main thread signs off and
// exits with the run's status, and a little before the system would, ends the process itself.
// Such a notice never ends the process at once: a second one is no operator's second Ctrl-C.
constexpr DWORD SessionEndWaitMs = 4000;

bool EndsSession(DWORD kind) {
    return kind == CTRL_CLOSE_EVENT || kind == CTRL_LOGOFF_EVENT || kind == CTRL_SHUTDOWN_EVENT;
}

BOOL WINAPI OnControl(DWORD kind) {
    if (++GRequests > 1 && !EndsSession(kind)) ExitProcess(130);
    SetEvent(GStop);
    if (!EndsSession(kind)) return TRUE;
    Sleep(SessionEndWaitMs);
    ExitProcess(130);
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

// A console's pipe gives no sign of its reader going away until a write fails.
std::vector<TPipedOutput> PipedOutputs() { return {}; }

}  // namespace kv
