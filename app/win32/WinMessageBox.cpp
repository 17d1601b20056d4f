#include "app/win32/WinMessageBox.h"

#include "app/win32/ModalLoop.h"
#include "platform/MessageBoxHook.h"
#include "platform/win32/WideText.h"

#include <cstdio>
#include <utility>

namespace kv {

void ShowWinMessageBox(HWND owner, const TMessageBoxRequest& request) {
    const TModalLoop loop;
    const UINT icon = request.Kind == mbkSuccess ? MB_ICONINFORMATION : MB_ICONERROR;
    MessageBoxW(owner, WideText(request.Text).c_str(), WideText(request.Caption).c_str(),
                MB_OK | icon | (owner ? 0 : MB_TASKMODAL));
}

void InstallWinMessageBoxHook(TBoxOwner owner) {
    SetMessageBoxHook([owner = std::move(owner)](const TMessageBoxRequest& request) {
        ShowWinMessageBox(owner(), request);
    });
}

void ShowSettingsProblem(HWND owner, const std::string& text) {
    std::fprintf(stderr, "kalvera-update: %s\n", text.c_str());
    ShowWinMessageBox(owner, {text, MessageBoxCaption(mbkError), mbkError});
}

void TWinMessageBoxes::MessageBox(const TEngineBox& box) {
    if (FHeld > 0) {
        FWaiting.push_back(box);
        return;
    }
    ShowWinMessageBox(FOwner(), box);
}

void TWinMessageBoxes::Release() {
    if (FHeld == 0 || --FHeld > 0) return;
    // Taken first: a box's own loop may hold and release again.
    for (const TMessageBoxRequest& box : std::exchange(FWaiting, {})) ShowWinMessageBox(FOwner(), box);
}

}  // namespace kv
