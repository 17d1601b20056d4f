#include "app/win32/ModalLoop.h"

#include <windows.h>

namespace kv {
namespace {

// The engine's shortest wait is 10 ms; a round every 10 ms keeps its timing.
constexpr UINT RoundMs = 10;

TMessagePump* Pump = nullptr;
int Depth = 0;
UINT_PTR Timer = 0;
int RoundAt = 0;  // the depth of the loop whose round runs; 0: none

// A round's own message dispatch brings the timer again: only a loop entered inside the round
// (a box an engine timer shows) runs a round of its own.
void CALLBACK RunRound(HWND, UINT, UINT_PTR, DWORD) {
    if (!Pump || RoundAt >= Depth) return;
    const int outer = RoundAt;
    RoundAt = Depth;
    Pump->ProcessMessages();
    RoundAt = outer;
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
