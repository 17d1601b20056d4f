#pragma once
// TFormHost: the skinned form the main window's controls live on, handing every message of the
// form to OnMessage first and a change of scale to OnScaleChanged. Threading: UI thread only.

#include "skin/win32/KRFormWindow.h"

#include <functional>

namespace kv {

class TFormHost : public TKRFormWindow {
public:
    using TKRFormWindow::TKRFormWindow;

    std::function<bool(UINT message, WPARAM wp, LPARAM lp, LRESULT& result)> OnMessage;
    std::function<void()> OnScaleChanged;

protected:
    bool HandleMessage(UINT message, WPARAM wp, LPARAM lp, LRESULT& result) override {
        return OnMessage && OnMessage(message, wp, lp, result);
    }
    void ScaleChanged() override {
        if (OnScaleChanged) OnScaleChanged();
    }
};

}  // namespace kv
