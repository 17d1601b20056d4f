#include "app/win32/ModalLoop.h"

#include <windows.h>

namespace kv {
namespace {

// The engine's shortest wait is 10 ms; a round every 10 ms keeps its timing.
constexpr UINT RoundMs = 10;

TMessagePump* Pump = nullptr;
int Depth = 0;
UINT_PTR Timer = 0;
bool InRound = false;

void CALLBACK RunRound(HWND, UINT, UINT_PTR, DWORD) {
    if (!Pump || InRound) return;
    InRound = true;
    Pump->ProcessMessages();
    InRound = false;
}

}  // namespace

void SetModalLoopPump(TMessagePump* pump) { Pump = pump; }

void EnterModalLoop() {
    if (Depth++ == 0) Timer = SetTimer(nullptr, 0, RoundMs, RunRound);
}

void ExitModalLoop() {
    if (Depth == 0 || --Depth > 0) return;
    KillTimer(nullptr, Timer);
    Timer = 0;
}

TModalLoop::TModalLoop() { EnterModalLoop(); }
TModalLoop::~TModalLoop() { ExitModalLoop(); }

}  // namespace kv
