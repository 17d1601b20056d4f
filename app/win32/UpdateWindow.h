#pragma once
// TUpdateWindow: the program's one window on Windows, a skinned form of class "TFrm_KRUpdate",
// fixed outer size 383 x 541, the points caption " Калвера Update v2.9.1.0", the program's icon,
// minimize and close buttons with their hints; every control of the layout (TWinClientArea) lies on the form at
// its inner origin.
//
// It is the engine's TMainView, and drives the engine exactly as the Qt window does:
// ControlsChanged shows the engine's TMainControls and the notice of a machine without a serial
// port while the life cycle awaits the first one; operator events go to the engine's handlers
// and to the life cycle. A file chosen in the window itself (the "..." dialog, a drop) counts as
// chosen in the active window, so its refusal is always shown. A ".dat" file dropped on the
// window while no run is on is taken exactly as if chosen through "..."; other drops are
// refused, and during a run the window takes no drop at all. A close, from the close button,
// the system menu, Alt+F4, CloseWindow or the session's end, asks the engine's
// KRFormCloseQuery; a refused close comes back by itself after the run's sign-off.
//
// The session's end (log-off, shutdown) during a run: the query is refused with the reason the
// system shows the operator (SessionEndReason), and the close starts as from the close button,
// so the run signs off and the window closes by itself; the reason goes with the run's end.
// A forced end keeps the engine's pump running until the run has signed off and wound up (the
// port closed behind the sign-off), for SessionEndWaitMs at most, and only then lets the window
// go; a device that does not answer the block it was given gets the reset command meanwhile, as
// after "Отменить". Without a run the session ends as any close does.
//
// WM_COPYDATA is answered by the remote control given to AnswerRemoteWith; the boxes a command
// raises wait until the sender has its answer.
//
// Placed centred on the work area, and brought back onto it when the screen changes under it.
// A second copy of the program (another window of this class and caption exists) registers
// another class, so remote commands reach the first copy only; its window stands apart from the
// first one's place and, once shown, says so in a box that does not block it.
//
// Threading: UI thread only.

#include "app/engine/FormLife.h"
#include "app/engine/MainControls.h"
#include "app/engine/MainLayout.h"
#include "app/engine/RemoteControl.h"
#include "app/engine/UpdateEngine.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class TFormHost;
class TWinClientArea;
class TWinMessageBoxes;

class TUpdateWindow : public TMainView {
public:
    static constexpr int OuterWidth = TMainLayout::OuterWidth;
    static constexpr int OuterHeight = TMainLayout::OuterHeight;
    static constexpr wchar_t ClassName[] = L"TFrm_KRUpdate";
    static constexpr wchar_t SecondCopyClassName[] = L"TFrm_KRUpdateCopy";
    // Below the 5 s the system gives a window that answers the session's end.
    static constexpr uint32_t SessionEndWaitMs = 4000;

    // icon: the program's, or null.
    explicit TUpdateWindow(HICON icon);
    ~TUpdateWindow() override;

    // True when another copy of the user's session holds the remote-control role
    // (app/engine/win32/RemoteRole.h), claimed as the first window was made.
    bool SecondCopy() const { return FSecondCopy; }
    HWND Handle() const;
    TWinClientArea& ClientArea() { return *FClientArea; }

    // Connects the window to the engine, the engine's pump and the life cycle; all outlive the
    // window's use.
    void Attach(TUpdateEngine& engine, TMessagePump& pump, TFormLife& life);
    void AnswerRemoteWith(TRemoteControl& remote, TWinMessageBoxes& boxes);
    // Shows the window; the first time, the life cycle's FormShow follows.
    void Show();
    // The window is gone (closed); the program's loop ends.
    bool Closed() const;
    // The session ends: the window has been closed as far as the engine allowed; what must be
    // done before the process goes runs here.
    std::function<void()> OnSessionEnd;
    // The reason given while the window holds the session's end; empty while it holds none.
    const std::string& SessionEndReason() const { return FSessionEndReason; }

    // TMainView
    void ControlsChanged() override;
    // A journal record could not be written: the notice's place says so until the next run
    // begins, the first time only; no box.
    void TellJournalFailed(const std::string& reason);
    bool IsWindowActive() override;
    void CloseWindow() override;
    void TerminateApplication() override;

private:
    // The window's own messages (the form offers each first); true when handled, with result.
    bool HandleMessage(UINT message, WPARAM wp, LPARAM lp, LRESULT& result);
    // A dropped file list, as WM_DROPFILES brings it.
    void FilesDropped(const std::vector<std::wstring>& files);
    void BuildClientArea();
    void ShowCaptionHints();
    void PlaceOnScreen();
    void KeepOnScreen();
    void TellRemoteControlElsewhere();
    void FileChosenInWindow(const std::string& path);
    LRESULT AnswerRemote(const COPYDATASTRUCT* data);
    bool RunOn() const;
    LRESULT QueryEndSession();
    void EndSession();
    bool StartsSessionClose();
    void ReleaseSessionEnd();

    bool FSecondCopy;
    std::unique_ptr<TFormHost> FForm;
    std::unique_ptr<TWinClientArea> FClientArea;
    HWND FCaptionHints = nullptr;  // owned by the form
    TUpdateEngine* FEngine = nullptr;
    TMessagePump* FPump = nullptr;
    TFormLife* FLife = nullptr;
    TRemoteControl* FRemote = nullptr;
    TWinMessageBoxes* FBoxes = nullptr;
    bool FShown = false;
    bool FChoosingFile = false;  // a file chosen in the window itself is being loaded
    bool FJournalTold = false;
    bool FJournalNoticeShown = false;
    std::string FSessionEndReason;
    bool FClosingForSessionEnd = false;  // this run's close was started by the session's end
};

}  // namespace kv
