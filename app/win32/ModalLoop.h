#pragma once
// The system's own modal loops (a message box, the file dialog, moving the window by its
// caption, the system menu) dispatch window messages but know nothing of the engine's pump: its
// timers, hand-overs from the serial thread and posted functions would wait until the loop ends.
// While a TModalLoop lives, a thread timer lets the pump run its rounds from inside such a loop,
// as the Qt window's event loop runs them under a box. A round nests inside another only for a
// loop entered within it.
//
// Threading: the pump's (UI) thread only.

#include "platform/MessagePump.h"

namespace kv {

// The pump the loops keep going; null (nothing kept) until set.
void SetModalLoopPump(TMessagePump* pump);

class TModalLoop {
public:
    TModalLoop();
    ~TModalLoop();
    TModalLoop(const TModalLoop&) = delete;
    TModalLoop& operator=(const TModalLoop&) = delete;
};

// The same for a loop that a window learns of by two messages (WM_ENTERSIZEMOVE and
// WM_EXITSIZEMOVE, WM_ENTERMENULOOP and WM_EXITMENULOOP).
void EnterModalLoop();
void ExitModalLoop();

}  // namespace kv
