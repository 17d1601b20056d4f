#include "skin/KR_SBTN.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace kv {

TKRSysBtn::TKRSysBtn(QWidget* parent) : QWidget(parent) {
    resize(21, 21);
}

bool TKRSysBtn::SetLook(TDesignation designation, TColorTexture textureColor) {
    if (designation == FDesignation && textureColor == FTextureColor) return true;
    FDesignation = designation;
    FTextureColor = textureColor;
    if (designation == dNone) return true;
    const int size = textureColor == ctNone ? 19 : 21;
    resize(size, size);
    const bool sized = width() == size && height() == size;
    if (sized && isVisible()) update();
    return sized;
}

void TKRSysBtn::SetEnabled(bool value) {
    if (value == FEnabled) return;
    FEnabled = value;
    update();
}

TSysBtnState TKRSysBtn::State() const { return SysBtnState(FEnabled, FPressed, FHot); }

void TKRSysBtn::paintEvent(QPaintEvent*) {
    // Where a smaller picture leaves room, the widget's own background shows, as it was painted.
    QImage canvas(size(), QImage::Format_RGB32);
    canvas.fill(palette().color(backgroundRole()));
    PaintSysGlyph(&canvas, FTextureColor, State(), FDesignation);
    QPainter(this).drawImage(0, 0, canvas);
}

void TKRSysBtn::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (FHot) return;
    FHot = true;
    update();
}

void TKRSysBtn::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (!FHot) return;
    FHot = false;
    update();
}

// The button keeps every press, move and release for itself: passed on, they would reach the
// form, which drags the window by its caption, so the window would follow the pointer and the
// release would always land on the button.
void TKRSysBtn::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    FPressed = true;
    update();
}

void TKRSysBtn::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

void TKRSysBtn::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    // The click's handler may close the window that owns this button; nothing of it is used
    // after the handler unless it is still alive.
    const bool clicked = FPressed && rect().contains(event->position().toPoint());
    QPointer<TKRSysBtn> alive(this);
    if (clicked) Click();
    if (!alive) return;
    FPressed = false;
    update();
}

void TKRSysBtn::Click() {
    if (FEnabled && OnClick) OnClick(this);
}

}  // namespace kv
