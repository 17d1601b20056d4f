#pragma once
// TPushButton: a push button of the main window (Записать, Отменить, Выход). OnClick runs when
// the operator presses it (mouse or keyboard). Texts are UTF-8. Threading: UI thread only.

#include <windows.h>

#include <functional>
#include <string>

namespace kv {

class TPushButton {
public:
    TPushButton(HWND parent, int id, const RECT& place, const std::string& caption);
    ~TPushButton();
    TPushButton(const TPushButton&) = delete;
    TPushButton& operator=(const TPushButton&) = delete;

    HWND Handle() const;
    void SetCaption(const std::string& caption);
    void SetEnabled(bool enabled);
    void SetVisible(bool visible);
    // The host's command notice for this button; true when it was its click.
    bool Command(HWND control, int code);

    std::function<void()> OnClick;

private:
    HWND FHandle;
};

}  // namespace kv
