#pragma once
// TFrm_KRUpdate: the program's one window. This class is the frame only: caption, fixed size,
// place on the screen, the close request and the first show. Every control lives in the one
// child FClientArea (TMainClientArea, 373 x 507), which the frame hosts unchanged whatever it
// looks like.
//
// It is the engine's TMainView: ControlsChanged shows the engine's TMainControls without raising
// the widgets' change events; operator events go to the engine's handlers and to the life cycle
// (TFormLife). A close, from the caption, Alt+F4, a signal or the session's end, asks the
// engine's KRFormCloseQuery; a refused close comes back by itself after the run's sign-off.
// Threading: UI thread only.

#include "app/engine/FormLife.h"
#include "app/engine/MainControls.h"
#include "app/engine/UpdateEngine.h"

#include <QWidget>

namespace kv {

class TMainClientArea;

class TFrm_KRUpdate : public QWidget, public TMainView {
public:
    TFrm_KRUpdate();

    // Connects the window to the engine and the life cycle; both outlive the window's use.
    void Attach(TUpdateEngine& engine, TFormLife& life);
    TMainClientArea* ClientArea() const { return FClientArea; }
    // True once the application was asked to end (Exit).
    bool TerminateRequested() const { return FTerminateRequested; }

    // TMainView
    void ControlsChanged() override;
    bool IsWindowActive() override;
    void CloseWindow() override;
    void TerminateApplication() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ConnectOperatorEvents();

    TMainClientArea* FClientArea;
    TUpdateEngine* FEngine = nullptr;
    TFormLife* FLife = nullptr;
    bool FShown = false;
    bool FTerminateRequested = false;
};

}  // namespace kv
