#pragma once
// The real message boxes of the window on Windows: the system's own box with one OK button,
// caption "Ошибка" and the error icon, or "Поздравляем" and the information icon, owned by the
// main window (which it disables while it waits).
//
// The engine's boxes reach the screen through TWinMessageBoxes, the window's subscriber to its
// engine; the life cycle's own boxes go through the ShowMessageBox hook, installed at start.
// The engine's pump keeps running under a box (ModalLoop.h). Texts are UTF-8.
// Threading: UI thread only.

#include "app/engine/EngineEvents.h"

#include <windows.h>
// The system's MessageBox macro would rename the engine's event of that name.
#undef MessageBox

#include <functional>
#include <string>
#include <vector>

namespace kv {

// The box's owner, asked when a box is shown: the main window while it exists, else null.
using TBoxOwner = std::function<HWND()>;

void ShowWinMessageBox(HWND owner, const TMessageBoxRequest& request);
void InstallWinMessageBoxHook(TBoxOwner owner);

// The settings file could not be read (at start) or written (at the end): an error box.
void ShowSettingsProblem(HWND owner, const std::string& text);

// Hold and Release nest: while held, boxes wait and are shown in order at the last Release. A
// remote command holds them, so its sender has the answer before a box waits for a person.
class TWinMessageBoxes : public TEngineEvents {
public:
    explicit TWinMessageBoxes(TBoxOwner owner) : FOwner(std::move(owner)) {}
    void MessageBox(const TEngineBox& box) override;
    void Hold() { ++FHeld; }
    void Release();

private:
    TBoxOwner FOwner;
    int FHeld = 0;
    std::vector<TMessageBoxRequest> FWaiting;
};

}  // namespace kv
