#include "app/win32/UpdateWindow.h"

#include "app/engine/Catalogue.h"
#include "app/engine/JournalNotice.h"
#include "app/engine/win32/RemoteCopyData.h"
#include "app/engine/win32/RemoteRole.h"
#include "app/win32/FormHost.h"
#include "app/win32/ModalLoop.h"
#include "app/win32/WinClientArea.h"
#include "app/win32/WinFileDialog.h"
#include "app/win32/WinFileDrop.h"
#include "app/win32/WinLook.h"
#include "app/win32/WinMessageBox.h"
#include "app/win32/WinPlace.h"
#include "platform/win32/WideText.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <utility>
#include <thread>
#include <utility>

namespace kv {
namespace {

// The caption buttons by their roles and names.
struct TCaptionButton {
    TDesignation Role;
    const char* Name;
};

constexpr TCaptionButton CaptionButtons[] = {
    {dMinimize, "KRMinBtn"},
    {dClose, "KRClsBtn"},
};

// What the system shows the operator who logs off or shuts down during a run.
constexpr char SessionEndHeld[] = "Идёт обновление устройства. Программа прервёт его и закроется.";
// Longer than a block of 256 bytes takes at 2400 bit/s.
constexpr uint32_t SessionEndStallMs = 1500;

bool FirstCopyRuns() { return !HoldsRemoteRole(); }

RECT WorkArea(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    return monitor.rcWork;
}

}  // namespace

TUpdateWindow::TUpdateWindow(HICON icon) : FSecondCopy(FirstCopyRuns()) {
    TFormSetup setup;
    setup.ClassName = FSecondCopy ? SecondCopyClassName : ClassName;
    setup.Caption = std::string(TMainLayout::Caption);
    setup.Width = OuterWidth;
    setup.Height = OuterHeight;
    setup.Icon = icon;
    setup.KindCaption = kcPoints;
    setup.BorderIcons = biSystemMenu | biMinimize;
    setup.FontName = WindowFace();
    FForm = std::make_unique<TFormHost>(setup);
    FForm->OnMessage = [this](UINT message, WPARAM wp, LPARAM lp, LRESULT& result) {
        return HandleMessage(message, wp, lp, result);
    };
    FForm->OnCloseQuery = [this] { return !FEngine || FEngine->KRFormCloseQuery(); };
    FForm->OnScaleChanged = [this] {
        BuildClientArea();
        ShowCaptionHints();
    };
    FForm->Create();
    BuildClientArea();
    ShowCaptionHints();
    DragAcceptFiles(Handle(), TRUE);
    PlaceOnScreen();
}

// Made anew at another scale: every place and the font change; the state is shown in full.
void TUpdateWindow::BuildClientArea() {
    FClientArea.reset();
    FClientArea = std::make_unique<TWinClientArea>(Handle(), FForm->InnerOrigin(), FForm->Scale(),
                                                   CatalogueNodes());
    FClientArea->ChooseFile = [this](const std::string& current) {
        return ChooseFirmwareFile(Handle(), current);
    };
    if (!FEngine) return;
    ConnectOperatorEvents(*FClientArea, *FEngine, *FLife,
                          [this](const std::string& path) { FileChosenInWindow(path); });
    ControlsChanged();
}

TUpdateWindow::~TUpdateWindow() {
    // The controls go before the form that hosts them.
    FClientArea.reset();
    FForm.reset();
}

HWND TUpdateWindow::Handle() const { return FForm->Handle(); }

bool TUpdateWindow::Closed() const { return FForm->Handle() == nullptr; }

// The hints of the caption buttons, at the buttons' places of the current scale.
void TUpdateWindow::ShowCaptionHints() {
    if (!FCaptionHints)
        FCaptionHints = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                        WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                        CW_USEDEFAULT, CW_USEDEFAULT, Handle(), nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    for (const TCaptionButton& button : CaptionButtons) {
        std::wstring text = WideText(std::string(TMainLayout::CaptionHint(button.Name)));
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_SUBCLASS;
        tool.hwnd = Handle();
        tool.uId = button.Role;
        tool.rect = FForm->ButtonRect(button.Role);
        tool.lpszText = text.data();
        SendMessageW(FCaptionHints, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        SendMessageW(FCaptionHints, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

void TUpdateWindow::PlaceOnScreen() {
    const RECT area = WorkArea(Handle());
    const SIZE size = FForm->OuterSize();
    const POINT at = FSecondCopy ? SecondCopyPlace(size, area) : CentredPlace(size, area);
    SetWindowPos(Handle(), nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The screen changed under the window (another resolution, the task bar moved): its caption is
// brought back onto the work area.
void TUpdateWindow::KeepOnScreen() {
    RECT place;
    GetWindowRect(Handle(), &place);
    const POINT at = KeptOnScreen(place, WorkArea(Handle()));
    SetWindowPos(Handle(), nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Not modal: the window works all the same, and nothing waits for the operator to read it.
void TUpdateWindow::TellRemoteControlElsewhere() {
    std::thread([] {
        MessageBoxW(nullptr, WideText(std::string(TMainLayout::RemoteControlElsewhere)).c_str(),
                    WideText(std::string(TMainLayout::RemoteControlElsewhereCaption)).c_str(),
                    MB_OK | MB_ICONINFORMATION);
    }).detach();
}

void TUpdateWindow::Attach(TUpdateEngine& engine, TMessagePump& pump, TFormLife& life) {
    FEngine = &engine;
    FPump = &pump;
    FLife = &life;
    ConnectOperatorEvents(*FClientArea, *FEngine, *FLife,
                          [this](const std::string& path) { FileChosenInWindow(path); });
    ControlsChanged();
}

void TUpdateWindow::AnswerRemoteWith(TRemoteControl& remote, TWinMessageBoxes& boxes) {
    FRemote = &remote;
    FBoxes = &boxes;
}

void TUpdateWindow::Show() {
    ShowWindow(Handle(), SW_SHOW);
    UpdateWindow(Handle());
    if (FShown || !FLife) return;
    FShown = true;
    FLife->FormShow();
    if (FSecondCopy) TellRemoteControlElsewhere();
}

void TUpdateWindow::ControlsChanged() {
    if (FEngine && !RunOn()) ReleaseSessionEnd();
    if (FEngine) {
        FClientArea->ShowControls(FEngine->Controls());
        // During a run the window takes no drop: the cursor says so before the drop.
        if (!Closed()) DragAcceptFiles(Handle(), FEngine->Controls().MainPanel.Enabled);
    }
    // The panel is disabled while a run is under way: the journal's line has been read.
    if (FEngine && !FEngine->Controls().MainPanel.Enabled) FJournalNoticeShown = false;
    if (FLife) FClientArea->ShowPortNotice(FLife->AwaitsFirstPort() || FJournalNoticeShown);
}

void TUpdateWindow::TellJournalFailed(const std::string& reason) {
    if (std::exchange(FJournalTold, true)) return;
    FJournalNoticeShown = true;
    FClientArea->SetNoticeText(JournalNoticeText(reason));
    ControlsChanged();
}

bool TUpdateWindow::IsWindowActive() {
    return FChoosingFile || (!Closed() && GetActiveWindow() == Handle());
}

// The window may get its activation back from the dialog only a moment later; the file was chosen
// in it all the same, so its refusal is shown.
void TUpdateWindow::FileChosenInWindow(const std::string& path) {
    FChoosingFile = true;
    FEngine->SetFileNameText(path);
    FChoosingFile = false;
}

// Posted, so a close asked for inside a handler (or while the window is being shown) is decided
// once that handler has returned.
void TUpdateWindow::CloseWindow() {
    if (!Closed()) PostMessageW(Handle(), WM_CLOSE, 0, 0);
}

// The program ends with its window: nothing more to ask for.
void TUpdateWindow::TerminateApplication() {}

// A drop is taken only while the "..." button could be pressed: never during a run.
void TUpdateWindow::FilesDropped(const std::vector<std::wstring>& files) {
    if (!FEngine || !FEngine->Controls().MainPanel.Enabled) return;
    const std::string path = DroppedFirmwareFile(files);
    if (!path.empty()) FileChosenInWindow(path);
}

// The sender has its answer before a box the command raised waits for a person.
LRESULT TUpdateWindow::AnswerRemote(const COPYDATASTRUCT* data) {
    if (!FRemote) return RemoteRejected;
    FBoxes->Hold();
    const LRESULT result = AnswerCopyData(*FRemote, data);
    ReplyMessage(result);
    FBoxes->Release();
    return result;
}

bool TUpdateWindow::RunOn() const { return FEngine && FEngine->State() != usIdle; }

// Windows shows the reason beside the window while the operator decides; where the system
// cannot take it, the reason is told on standard error.
LRESULT TUpdateWindow::QueryEndSession() {
    if (!RunOn()) return TRUE;
    if (FSessionEndReason.empty()) {
        FSessionEndReason = SessionEndHeld;
        if (!ShutdownBlockReasonCreate(Handle(), WideText(FSessionEndReason).c_str()))
            std::fprintf(stderr, "kalvera-update: the session's end waits for the run (%s); the system "
                                 "does not show why: error %lu\n",
                         FSessionEndReason.c_str(), GetLastError());
    }
    if (StartsSessionClose()) CloseWindow();
    return FALSE;
}

// Once per run, and only while no close is under way: a second close request would close at
// once, before the sign-off.
bool TUpdateWindow::StartsSessionClose() {
    return !std::exchange(FClosingForSessionEnd, true) && !FEngine->CloseRequest();
}

// The process ends once this returns: the run signs off and winds up here, under the engine's
// pump, and the settings are written.
void TUpdateWindow::EndSession() {
    if (RunOn()) {
        if (StartsSessionClose() && FEngine->KRFormCloseQuery()) DestroyWindow(Handle());
        const uint32_t start = FPump->TickCount();
        for (uint32_t waited = 0; !Closed() && RunOn() && waited < SessionEndWaitMs;
             waited = FPump->TickCount() - start) {
            // A device that never answers the block it was given gets the reset command all the
            // same, once a whole block would have had time to reach it.
            if (waited >= SessionEndStallMs && FEngine->WaitsWithoutTimeOut()) FEngine->Stop();
            FPump->ProcessMessagesFor(10);
        }
        if (!Closed()) DestroyWindow(Handle());
    } else if (!FEngine || FEngine->KRFormCloseQuery()) {
        DestroyWindow(Handle());
    }
    if (OnSessionEnd) OnSessionEnd();
}

void TUpdateWindow::ReleaseSessionEnd() {
    FClosingForSessionEnd = false;
    if (std::exchange(FSessionEndReason, {}).empty() || Closed()) return;
    ShutdownBlockReasonDestroy(Handle());
}

bool TUpdateWindow::HandleMessage(UINT message, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (FClientArea && FClientArea->HandleMessage(message, wp, lp, result)) return true;
    switch (message) {
        case WM_COPYDATA:
            result = AnswerRemote(reinterpret_cast<const COPYDATASTRUCT*>(lp));
            return true;
        case WM_DROPFILES:
            FilesDropped(TakeDroppedFiles(reinterpret_cast<HDROP>(wp)));
            result = 0;
            return true;
        case WM_ENTERSIZEMOVE:
        case WM_ENTERMENULOOP: EnterModalLoop(); return false;
        case WM_EXITSIZEMOVE:
        case WM_EXITMENULOOP: ExitModalLoop(); return false;
        case WM_COMMAND:
            // The dialog keys' Enter and Escape: the window has no default button.
            return LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL;
        case WM_DISPLAYCHANGE: KeepOnScreen(); return false;
        case WM_SETTINGCHANGE:
            if (wp == SPI_SETWORKAREA) KeepOnScreen();
            return false;
        case WM_QUERYENDSESSION: result = QueryEndSession(); return true;
        case WM_ENDSESSION:
            if (wp) EndSession();
            result = 0;
            return true;
        default: return false;
    }
}

}  // namespace kv
