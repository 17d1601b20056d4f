/*
 * A push button that draws itself and reports to its owner through callbacks. Setters store a
 * property and ask for a repaint; paintEvent has Render gather the state into a TButtonLook and
 * let PaintButton make the picture. Mouse and key events meet in Press and Lift, which move FDown
 * according to the style, while FClicked remembers that a left press may still become a click.
 * Callbacks run user code that may delete the button, so the handlers either raise them last or
 * check a QPointer afterwards.
 */
#include "skin/qt/KR_BTN.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVariant>

namespace kv {

namespace {

constexpr TColor kDefaultSelection = 0xBF4C4C;

// Calls a copy, so that a handler may reassign its own event while it runs.
void Raise(const std::function<void()>& event) {
    if (const auto handler = event) handler();
}

}  // namespace

TKRButton::TKRButton(QWidget* parent) : QWidget(parent), FColorDepth(ScreenColorDepth()) {
    resize(75, 23);
    setFocusPolicy(Qt::NoFocus);
    FCaption = objectName();
    // The stored ctBlue only makes the setter see a change, so that the ramp gets built.
    SetColorTexture(ctDefault);
    SetAlignment(taCenter);
}

// Setting the state from code raises no event and leaves the other buttons of the parent as they
// are.
void TKRButton::SetDown(bool value) {
    if (FDown == value) return;
    FDown = value;
    update();
}

void TKRButton::SetCaption(const QString& value) {
    if (FCaption == value) return;
    FCaption = value;
    update();
}

void TKRButton::SetColorTexture(TColorTexture value) {
    // With fewer than 16 bits per pixel there is no ramp: the face colours are zeroed and the
    // shadow is a system colour. This branch comes before the equality test, so it also takes
    // effect when the value is unchanged.
    if (!IsHighColor(FColorDepth)) {
        FFaceColors.fill(0);
        FShadowColor = clBtnShadow;
        FColorTexture = value;
        update();
        return;
    }
    if (FColorTexture == value) return;
    FColorTexture = value;
    const TButtonScheme& scheme = ButtonScheme(value);
    FShadowColor = scheme.Dark;
    // The ramp is built here once per change of texture, so painting just reads the finished
    // colours.
    FFaceColors = BuildColorRamp(scheme.Light, scheme.Middle, scheme.Dark);
    update();
}

void TKRButton::SetStyle(TBtnUpDownStyle value) {
    if (FStyle == value) return;
    FStyle = value;
    update();
}

void TKRButton::SetAlignment(TAlignment value) {
    if (FAlignment == value) return;
    FAlignment = value;
    update();
}

void TKRButton::SetSelectKind(TKindSelect value) {
    if (FSelectKind == value) return;
    FSelectKind = value;
    FSelectColor = value == ksDefault ? ButtonScheme(FColorTexture).Selection : clRed;
    update();
}

void TKRButton::SetColorParent(TColor value) {
    if (FColorParent == value) return;
    FColorParent = value;
    update();
}

void TKRButton::SetGlyph(const QImage& value) {
    if (FGlyph == value) return;
    FGlyph = value;
    update();
}

void TKRButton::SetKindFont(TBtnKindFont value) {
    if (FKindFont == value) return;
    FKindFont = value;
    update();
}

void TKRButton::SetFontColor(TColor value) {
    if (FFontColor == value) return;
    FFontColor = value;
    update();
}

void TKRButton::SetParentColor(bool value) {
    if (FParentColor == value) return;
    FParentColor = value;
    // Switching on takes over the parent's colour at once; switching off keeps the colours last in
    // use.
    if (value) {
        if (const auto color = ParentColorProperty()) FollowParentColor(*color);
    }
    update();
}

// Tab focus is the sole policy offered, so a mouse click does not move the focus to the button.
void TKRButton::SetTabStop(bool value) { setFocusPolicy(value ? Qt::TabFocus : Qt::NoFocus); }

void TKRButton::CMParentColorChanged(std::optional<TColor> color) {
    if (!FParentColor) return;
    // A colour passed in wins, then the parent's Color property, and failing both the button's
    // present parent colour is used again.
    if (!color) color = ParentColorProperty();
    FollowParentColor(color.value_or(FColorParent));
}

std::optional<TColor> TKRButton::ParentColorProperty() const {
    if (!parentWidget()) return std::nullopt;
    // Read by name, so any parent widget that has such a property can supply the colour; a missing
    // or unconvertible one counts as no colour.
    const QVariant color = parentWidget()->property("Color");
    if (!color.isValid() || !color.canConvert<uint>()) return std::nullopt;
    return static_cast<TColor>(color.toUInt());
}

// The texture follows from the parent's colour, so this replaces one set by SetColorTexture.
void TKRButton::FollowParentColor(TColor color) {
    FColorParent = color;
    SetColorTexture(TextureForColor(color, FColorDepth));
}

QImage TKRButton::Render() {
    TButtonLook look;
    look.Width = width();
    look.Height = height();
    look.Enabled = isEnabled();
    look.Down = FDown;
    look.Focused = FFocused;
    look.ColorParent = FColorParent;
    look.SelectColor = FSelectColor;
    look.ShadowColor = FShadowColor;
    look.FaceColors = FFaceColors;
    look.Caption = FCaption;
    look.Font = font();
    look.FontColor = FFontColor;
    look.Alignment = FAlignment;
    look.KindFont = FKindFont;
    look.Glyph = FGlyph;
    QImage image = PaintButton(look, IsHighColor(FColorDepth));
    // The glyph is taken back from the look, so a change PaintButton makes to it is kept for the
    // next painting.
    FGlyph = look.Glyph;
    return image;
}

void TKRButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, Render());
}

// A bNormal button stays down until Lift. Any other style flips on each press, and with a non-zero
// group index it releases the others when it goes down, not when it comes up.
void TKRButton::Press() {
    if (FStyle == bNormal) {
        FDown = true;
    } else {
        FDown = !FDown;
        if (FDown && FGroupIndex != 0) ReleaseGroup();
    }
    update();
}

// Every other down push button of the parent goes up, whatever its own group or style.
void TKRButton::ReleaseGroup() {
    if (!parentWidget()) return;
    for (QObject* child : parentWidget()->children()) {
        // The cast gives null for children of other types, and SetDown raises no callback, so the
        // list is not changed by user code during the walk.
        auto* button = qobject_cast<TKRButton*>(child);
        if (button && button != this && button->Down()) button->SetDown(false);
    }
}

void TKRButton::Lift() {
    // A toggle button keeps the state Press gave it when the mouse or key is let go.
    if (FStyle != bNormal) return;
    FDown = false;
    update();
}

void TKRButton::mousePressEvent(QMouseEvent* event) {
    // Any mouse button pushes the picture down, but just the left one arms a click.
    if (event->button() == Qt::LeftButton) FClicked = true;
    Press();
}

void TKRButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt sends press, release, double click, release. Disarming here keeps the last release from
    // raising a second OnClick after OnDblClick.
    FClicked = false;
    if (event->button() == Qt::LeftButton) {
        QPointer<TKRButton> self(this);
        Raise(OnDblClick);
        // The handler may have deleted the button, and then no member may be touched.
        if (!self) return;
    }
    Press();
}

void TKRButton::mouseReleaseEvent(QMouseEvent* event) {
    // The button is lifted before OnClick, so a handler sees a bNormal button already up.
    Lift();
    if (event->button() != Qt::LeftButton || !FClicked) return;
    FClicked = false;
    // Letting go outside the button cancels the click. Nothing touches the object after the
    // handler.
    if (rect().contains(event->position().toPoint())) Raise(OnClick);
}

bool TKRButton::IsPressKey(const QKeyEvent& event) {
    const bool key = event.key() == Qt::Key_Space || event.key() == Qt::Key_Return ||
                     event.key() == Qt::Key_Enter;
    // The keypad modifier is not among those refused, so the keypad's Enter works too.
    return key && !(event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

void TKRButton::keyPressEvent(QKeyEvent* event) {
    if (!IsPressKey(*event)) {
        event->ignore();
        return;
    }
    QPointer<TKRButton> self(this);
    // Keys click on the way down, before the state changes, so a handler on a toggle button still
    // sees the old state. Repeats of a held key are not filtered and click again.
    Raise(OnClick);
    if (self) Press();
}

// The system repeats a held key's down, never its up; Qt's repeated releases are not real ones.
void TKRButton::keyReleaseEvent(QKeyEvent* event) {
    if (!IsPressKey(*event) || event->isAutoRepeat()) {
        // An ignored key event goes on to the parent widget.
        event->ignore();
        return;
    }
    Lift();
}

void TKRButton::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    FFocused = true;
    update();
    Raise(OnEnter);
}

void TKRButton::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    FFocused = false;
    update();
    Raise(OnExit);
}

void TKRButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        // A disabled button must not go on showing the focus mark.
        if (!isEnabled()) FFocused = false;
        update();
    }
    QWidget::changeEvent(event);
}

}  // namespace kv
