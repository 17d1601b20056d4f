#include "app/ui/MainFormUnit.h"

#include "app/engine/Catalogue.h"
#include "app/ui/MainClientArea.h"
#include "app/ui/TreeImages.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace kv {

TFrm_KRUpdate::TFrm_KRUpdate() {
    setObjectName(QStringLiteral("Frm_KRUpdate"));
    setWindowTitle(QStringLiteral(" Калвера Update v2.9.1.0"));
    setWindowIcon(ProgramIcon());
    // System menu and minimize only: no maximize, fixed size.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    FClientArea = new TMainClientArea(this, CatalogueNodes());
    FClientArea->move(0, 0);
    setFixedSize(TMainClientArea::ClientWidth, TMainClientArea::ClientHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect place(QPoint(0, 0), size());
        place.moveCenter(screen->availableGeometry().center());
        move(place.topLeft());
    }
}

void TFrm_KRUpdate::Attach(TUpdateEngine& engine, TFormLife& life) {
    FEngine = &engine;
    FLife = &life;
    ConnectOperatorEvents();
    ControlsChanged();
}

void TFrm_KRUpdate::ConnectOperatorEvents() {
    TMainClientArea& area = *FClientArea;
    TUpdateEngine& engine = *FEngine;
    area.OnWriteClick = [&engine] { engine.WriteButtonClick(); };
    area.OnCancelClick = [&engine] { engine.CancelButtonClick(); };
    area.OnExitClick = [&engine] { engine.ExitButtonClick(); };
    area.OnSpeedLabelClick = [&engine] { engine.LMDLabel4Click(); };
    area.OnBaudrateChange = [&engine](int index) { engine.BaudrateComboBoxChange(index); };
    area.OnTreeNodeChange = [&engine](int node) { engine.SelectTreeNode(node); };
    area.OnFileChosen = [&engine](const std::string& path) { engine.SetFileNameText(path); };
    area.OnPortChange = [this](int index) { FLife->CommComboBoxChange(index); };
}

void TFrm_KRUpdate::ControlsChanged() {
    if (FEngine) FClientArea->ShowControls(FEngine->Controls());
}

bool TFrm_KRUpdate::IsWindowActive() { return isActiveWindow(); }

// Queued, so a close asked for inside a handler (or while the window is being shown) is decided
// once that handler has returned.
void TFrm_KRUpdate::CloseWindow() {
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TFrm_KRUpdate::TerminateApplication() { FTerminateRequested = true; }

void TFrm_KRUpdate::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (FShown || !FLife) return;
    FShown = true;
    FLife->FormShow();
}

void TFrm_KRUpdate::closeEvent(QCloseEvent* event) {
    if (!FEngine || FEngine->KRFormCloseQuery())
        event->accept();
    else
        event->ignore();
}

}  // namespace kv
