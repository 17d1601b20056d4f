#include "app/ui/MainFormUnit.h"

#include "app/engine/Catalogue.h"
#include "app/engine/JournalNotice.h"
#include "app/ui/FileDrop.h"
#include "app/ui/MainClientArea.h"
#include "app/ui/TreeImages.h"
#include "app/ui/UiLook.h"
#include "app/ui/WindowPlace.h"
#include "skin/qt/KR_SBTN.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>

#include <utility>

namespace kv {

namespace {

struct TCaptionButton {
    const char* Name;
    TDesignation Role;
    void (TKRForm::*Link)(TKRSysBtn*);
};

constexpr TCaptionButton kCaptionButtons[] = {
    {"KRMinBtn", dMinimize, &TKRForm::SetBtnMin},
    {"KRClsBtn", dClose, &TKRForm::SetBtnCls},
};

QString Q(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace

TFrm_KRUpdate::TFrm_KRUpdate() {
    setObjectName(QStringLiteral("Frm_KRUpdate"));
    setWindowTitle(Q(TMainLayout::Caption));
    setWindowIcon(ProgramIcon());
    setFont(WindowFont());
    SetFixedWidth(OuterWidth);
    SetFixedHeight(OuterHeight);
    SetKindCaption(kcPoints);
    setAcceptDrops(true);
    // System menu and minimize only: no maximize, no help.
    SetBorderIcons(biSystemMenu | biMinimize);
    // Made at the form's origin, as if the form had no frame; ArrangeAtCreate moves it under the
    // caption.
    FClientArea = new TMainClientArea(this, CatalogueNodes());
    LinkCaptionButtons();
    ArrangeAtCreate();
    PlaceOnScreen();
}

void TFrm_KRUpdate::LinkCaptionButtons() {
    for (const TCaptionButton& b : kCaptionButtons) {
        auto* button = new TKRSysBtn(this);
        button->setObjectName(QString::fromLatin1(b.Name));
        button->setToolTip(Q(TMainLayout::CaptionHint(b.Name)));
        button->SetLook(b.Role, ctSilver);
        (this->*b.Link)(button);
    }
}

void TFrm_KRUpdate::PlaceOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    move(FRemoteControlElsewhere ? SecondInstancePlace(size(), area) : CentredPlace(size(), area));
}

void TFrm_KRUpdate::RemoteControlHeldElsewhere() {
    FRemoteControlElsewhere = true;
    PlaceOnScreen();
    if (FShown) TellRemoteControlElsewhere();
}

// Not modal: the window works all the same, and nothing waits for the operator to read it.
void TFrm_KRUpdate::TellRemoteControlElsewhere() {
    auto* box = new QMessageBox(QMessageBox::Information, Q(TMainLayout::RemoteControlElsewhereCaption),
                                Q(TMainLayout::RemoteControlElsewhere), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("RemoteControlBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

void TFrm_KRUpdate::Attach(TUpdateEngine& engine, TFormLife& life) {
    FEngine = &engine;
    FLife = &life;
    ConnectOperatorEvents(*FClientArea, *FEngine, *FLife,
                          [this](const std::string& path) { FileChosenInWindow(path); });
    ControlsChanged();
}

void TFrm_KRUpdate::ControlsChanged() {
    if (FEngine) FClientArea->ShowControls(FEngine->Controls());
    // The panel is disabled while a run is under way: the journal's line has been read.
    if (FEngine && !FEngine->Controls().MainPanel.Enabled) FJournalNoticeShown = false;
    if (FLife) FClientArea->ShowPortNotice(FLife->AwaitsFirstPort() || FJournalNoticeShown);
}

void TFrm_KRUpdate::TellJournalFailed(const std::string& reason) {
    if (std::exchange(FJournalTold, true)) return;
    FJournalNoticeShown = true;
    FClientArea->SetNoticeText(JournalNoticeText(reason));
    ControlsChanged();
}

bool TFrm_KRUpdate::IsWindowActive() { return FChoosingFile || isActiveWindow(); }

// The window may get its activation back from the dialog only a moment later; the file was chosen
// in it all the same, so its refusal is shown.
void TFrm_KRUpdate::FileChosenInWindow(const std::string& path) {
    FChoosingFile = true;
    FEngine->SetFileNameText(path);
    FChoosingFile = false;
}

// Queued, so a close asked for inside a handler (or while the window is being shown) is decided
// once that handler has returned.
void TFrm_KRUpdate::CloseWindow() {
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TFrm_KRUpdate::TerminateApplication() { FTerminateRequested = true; }

// A drop is taken only while the "..." button could be pressed: never during a run.
QString TFrm_KRUpdate::DroppedFile(const QMimeData* data) const {
    if (!FEngine || !FEngine->Controls().MainPanel.Enabled) return {};
    return DroppedFirmwareFile(data);
}

void TFrm_KRUpdate::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TFrm_KRUpdate::dropEvent(QDropEvent* event) {
    const QString path = DroppedFile(event->mimeData());
    if (path.isEmpty()) return;
    event->acceptProposedAction();
    FileChosenInWindow(path.toStdString());
}

// The screen can change under the window (another resolution, scaling, a screen unplugged): the
// caption is brought back whenever the screen's free area changes or the window changes screens.
void TFrm_KRUpdate::FollowScreen() {
    QWindow* window = windowHandle();
    if (!window || FFollowingScreen) return;
    FFollowingScreen = true;
    connect(window, &QWindow::screenChanged, this, &TFrm_KRUpdate::WatchScreen);
    WatchScreen(window->screen());
}

void TFrm_KRUpdate::WatchScreen(QScreen* screen) {
    disconnect(FScreenWatch);
    if (!screen) return;
    FScreenWatch = connect(screen, &QScreen::availableGeometryChanged, this,
                           [this](const QRect& area) { move(KeptOnScreen(geometry(), area)); });
    move(KeptOnScreen(geometry(), screen->availableGeometry()));
}

void TFrm_KRUpdate::showEvent(QShowEvent* event) {
    TKRForm::showEvent(event);
    FollowScreen();
    if (FShown || !FLife) return;
    FShown = true;
    FLife->FormShow();
    if (FRemoteControlElsewhere) TellRemoteControlElsewhere();
}

void TFrm_KRUpdate::closeEvent(QCloseEvent* event) {
    if (!FEngine || FEngine->KRFormCloseQuery())
        event->accept();
    else
        event->ignore();
}

}  // namespace kv
