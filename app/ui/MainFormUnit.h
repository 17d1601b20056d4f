#pragma once
// TFrm_KRUpdate: the program's one window, a skinned form (TKRForm) of fixed outer size
// 383 x 541 with the points caption " Калвера Update v2.9.1.0", the program's icon, and two
// silver caption buttons, KRMinBtn (minimize) and KRClsBtn (close), linked to the form's own
// actions. Every control lives in the one child FClientArea (TMainClientArea, 373 x 507), which
// the form moves into its inner area (5 pixels of frame, 29 rows of caption); the frame only
// hosts it.
//
// It is the engine's TMainView: ControlsChanged shows the engine's TMainControls without raising
// the widgets' change events, and the notice of a machine without a serial port while the life
// cycle awaits the first one (TFormLife::AwaitsFirstPort); operator events go to the engine's
// handlers and to the life cycle (TFormLife). A file chosen in the window itself (the "..." dialog,
// a drop) counts as chosen in the active window, so its refusal is always shown. A ".dat" file
// dropped on the window while no run is on is taken exactly as if chosen through "..."; other drops
// are refused. A close, from the close button, the system menu, Alt+F4, a signal or the session's
// end, asks the engine's KRFormCloseQuery; a refused close comes back by itself after the run's
// sign-off.
//
// Placed centred on the screen with its caption on the screen (WindowPlace), and brought back
// onto it when the screen changes under it. The look (rounded or
// rectangular, caption button size) follows ScreenColorDepth() as read when the window is made. Threading: UI thread only.

#include "app/engine/FormLife.h"
#include "app/engine/MainControls.h"
#include "app/engine/MainLayout.h"
#include "app/engine/UpdateEngine.h"
#include "skin/qt/KRForms.h"

class QMimeData;
class QScreen;

namespace kv {

class TMainClientArea;

class TFrm_KRUpdate : public TKRForm, public TMainView {
public:
    static constexpr int OuterWidth = TMainLayout::OuterWidth;
    static constexpr int OuterHeight = TMainLayout::OuterHeight;

    TFrm_KRUpdate();

    // Connects the window to the engine and the life cycle; both outlive the window's use.
    void Attach(TUpdateEngine& engine, TFormLife& life);
    TMainClientArea* ClientArea() const { return FClientArea; }
    // Another instance holds the remote control: this window stands apart from the first one's
    // place and, once shown, tells the operator in a box that does not block the window.
    void RemoteControlHeldElsewhere();
    // A journal record could not be written: the notice's place says so until the next run
    // begins, the first time only; no box.
    void TellJournalFailed(const std::string& reason);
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
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void LinkCaptionButtons();
    void PlaceOnScreen();
    void FollowScreen();
    void WatchScreen(QScreen* screen);
    void TellRemoteControlElsewhere();
    void FileChosenInWindow(const std::string& path);
    QString DroppedFile(const QMimeData* data) const;

    TMainClientArea* FClientArea;
    TUpdateEngine* FEngine = nullptr;
    TFormLife* FLife = nullptr;
    bool FShown = false;
    bool FFollowingScreen = false;
    QMetaObject::Connection FScreenWatch;
    bool FRemoteControlElsewhere = false;
    bool FChoosingFile = false;  // a file chosen in the window itself is being loaded
    bool FTerminateRequested = false;
    bool FJournalTold = false;
    bool FJournalNoticeShown = false;
};

}  // namespace kv
