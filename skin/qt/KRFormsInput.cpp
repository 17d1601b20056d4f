// TKRForm input: activation, dragging by the caption, caption-button actions and window
// commands.
#include "skin/qt/KRForms.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWhatsThis>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <algorithm>

namespace kv {

void TKRForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::ActivationChange:
        FActiveLook = isActiveWindow();
        if (!FActiveLook) DiscardSystemMenu();
        update();
        break;
    case QEvent::WindowStateChange: {
        // Whoever minimized the window (a caption button, the system menu, the desktop), the
        // form hears of it once the window has taken the state.
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if (!(change->oldState() & Qt::WindowMinimized) && isMinimized()) Fire(OnMinimize);
        break;
    }
    default:
        break;
    }
}

void TKRForm::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    Fire(OnMove);
}

void TKRForm::EndDrag() {
    if (cursor().shape() == Qt::PointingHandCursor) setCursor(FSavedCursor);
    FDragX = FDragY = -1;
}

void TKRForm::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (FCaptionRect.contains(at) && event->button() == Qt::LeftButton && FMoveable) {
        FSavedCursor = cursor();
        setCursor(Qt::PointingHandCursor);
        FDragX = at.x();
        FDragY = at.y();
        FDragArmed = true;
    } else {
        EndDrag();
    }
    QWidget::mousePressEvent(event);
}

void TKRForm::mouseMoveEvent(QMouseEvent* event) {
    if (FDragArmed && (event->buttons() & Qt::LeftButton) && FMoveable && FDragX != -1 &&
        FDragY != -1) {
        // The platform's own move where it offers one: the window manager's move under X11, the
        // only way at all under Wayland, where a program cannot place its window. The platform
        // then has the pointer until the button comes up; the drag here is over.
        if (windowHandle() && windowHandle()->startSystemMove()) {
            EndDrag();
            return;
        }
        // Otherwise the grabbed point stays under the mouse: the window follows the mouse's
        // global position, which does not depend on where the window manager has put it. The
        // caption, the only handle of the window, is never dragged above the screen's top.
        const QPoint mouse = event->globalPosition().toPoint();
        QPoint to = mouse - QPoint(FDragX, FDragY);
        const QScreen* under = QGuiApplication::screenAt(mouse);
        if (const QScreen* screen = under ? under : this->screen())
            to.setY(std::max(to.y(), screen->availableGeometry().top()));
        move(to);
    } else {
        EndDrag();
    }
    QWidget::mouseMoveEvent(event);
}

void TKRForm::mouseReleaseEvent(QMouseEvent* event) {
    if (FIconRect.contains(event->position().toPoint())) {
        ShowSystemMenu();
        FDragArmed = false;
    } else {
        DiscardSystemMenu();
    }
    EndDrag();
    QWidget::mouseReleaseEvent(event);
}

void TKRForm::MinBtnAction() {
    DiscardSystemMenu();
    Fire(OnMinClick);
    SystemCommand(isMinimized() ? scRestore : scMinimize);
}

void TKRForm::MaxBtnAction() {
    DiscardSystemMenu();
    Fire(OnMaxClick);
    const TSysCommand command = isMaximized() ? scRestore : scMaximize;
    SystemCommand(command);
    if ((FBorderIcons & biMaximize) && FBtnMax) {
        const TDesignation role = command == scRestore ? dMaximize : dRestore;
        if (FBtnMax->Designation() != role) FBtnMax->SetDesignation(role);
    }
}

void TKRForm::HlpBtnAction() {
    DiscardSystemMenu();
    Fire(OnHlpClick);
    SystemCommand(scContextHelp);
}

void TKRForm::ClsBtnAction() {
    DiscardSystemMenu();
    Fire(OnClsClick);
    SystemCommand(scClose);
}

void TKRForm::SystemCommand(TSysCommand command) {
    switch (command) {
    case scMinimize: showMinimized(); break;
    case scMaximize: showMaximized(); break;
    case scRestore: showNormal(); break;
    case scClose: close(); break;
    case scContextHelp: QWhatsThis::enterWhatsThisMode(); break;
    }
}

}  // namespace kv
