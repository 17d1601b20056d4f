// The stop requests through the console's control handler, which Windows runs on a thread of
// its own, and the session's end through a hidden window: they set an event for the main pump.
#include "app/cli/FlashSignals.h"
#include "app/cli/win32/ConsoleCodePage.h"

#include <windows.h>

#include <atomic>
#include <thread>

namespace kv {

namespace {

HANDLE GStop = nullptr;
std::atomic<int> GRequests{0};

// The console's close and the session's end (log-off, shutdown) give the process about 5 s, and
// end it once the notice has been answered: the notice waits instead while the main thread signs
// off and exits with the run's status, and a little before the system would, ends the process
// itself. Such a notice never ends the process at once: a second one is no operator's second
// Ctrl-C.
constexpr DWORD SessionEndWaitMs = 4000;

[[noreturn]] void SessionEnds() {
    ++GRequests;
    SetEvent(GStop);
    Sleep(SessionEndWaitMs);
    GiveBackConsoleCodePage();
    ExitProcess(130);
}

BOOL WINAPI OnControl(DWORD kind) {
    if (kind == CTRL_CLOSE_EVENT || kind == CTRL_LOGOFF_EVENT || kind == CTRL_SHUTDOWN_EVENT)
        SessionEnds();
    if (++GRequests > 1) {
        GiveBackConsoleCodePage();
        ExitProcess(130);
    }
    SetEvent(GStop);
    return TRUE;
}

LRESULT CALLBACK OnSessionMessage(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    if (message == WM_ENDSESSION && wp) SessionEnds();
    return DefWindowProcW(window, message, wp, lp);
}

// Windows tells a console program that loads user32 (the pump does) of the session's end through
// its top-level windows rather than through the console: a hidden one, on a thread of its own so
// that it can wait while the main thread signs off, takes it as the control handler takes the
// console's notices.
void WatchSessionEnd() {
    std::thread([] {
        WNDCLASSW type{};
        type.lpfnWndProc = OnSessionMessage;
        type.hInstance = GetModuleHandleW(nullptr);
        type.lpszClassName = L"KalveraFlashSession";
        if (!RegisterClassW(&type) ||
            !CreateWindowExW(0, type.lpszClassName, L"kalvera-flash", WS_POPUP, 0, 0, 0, 0, nullptr,
                             nullptr, type.hInstance, nullptr))
            return;
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    }).detach();
}

}  // namespace

void IgnoreClosedPipes() {}

bool CatchStopSignals() {
    GStop = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!GStop) return false;
    // A console started with Ctrl-C ignored (a child of "start /b") would not see it otherwise.
    SetConsoleCtrlHandler(nullptr, FALSE);
    WatchSessionEnd();
    return SetConsoleCtrlHandler(OnControl, TRUE) != 0;
}

bool StopSignalsCaught() { return GStop != nullptr; }

TWaitable StopSignalHandle() { return GStop; }

void DrainStopSignals() {}  // an auto-reset event has reset itself on the wait

bool StopRequestedYet() { return GRequests > 0; }

// A console's pipe gives no sign of its reader going away until a write fails.
std::vector<TPipedOutput> PipedOutputs() { return {}; }

}  // namespace kv
