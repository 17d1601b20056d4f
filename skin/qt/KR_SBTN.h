#pragma once
// TKRSysBtn: the small square button on the skinned form's caption (close, maximize, minimize,
// help, restore). It only chooses a picture (KR_SBTNC) by scheme, role and state and copies it
// onto itself; the form sizes, places and wires it.
//
// State: hot while the pointer is over it, pressed from a left press on it until the release.
// The picture is the disabled one whenever the button's own Enabled flag is false, else pressed,
// else hot, else normal. That flag is not QWidget's enabled state: a "disabled" caption button
// still tracks the pointer and the left button, and only the picture and the click change.
// A click (left press and release over the button) fires OnClick only while Enabled is true; it
// runs before the button shows itself released. Presses, moves and releases stay with the button:
// a press on it never reaches the form behind it (never drags the window).
//
// SetLook gives role and scheme and sizes the button: 19 x 19 for ctNone, 21 x 21 otherwise.
// A new button is 21 x 21 with no role (it draws nothing until it has one) and scheme ctNone.
//
// Threading: GUI thread only.

#include "skin/qt/KR_SBTNC.h"
#include "skin/qt/KR_TYPE.h"

#include <QWidget>

#include <functional>

namespace kv {

class TKRSysBtn : public QWidget {
    Q_OBJECT
public:
    // The platform's notify event: called with the button as sender; skipped when empty.
    using TNotifyEvent = std::function<void(QObject* sender)>;

    explicit TKRSysBtn(QWidget* parent = nullptr);

    // Stores role and scheme (also when the resize fails) and brings the button to the scheme's
    // size. True when nothing changed, when the role is dNone (no resize), or when the button
    // now has that size; false when its size constraints forbid it.
    bool SetLook(TDesignation designation, TColorTexture textureColor);

    TDesignation Designation() const { return FDesignation; }
    void SetDesignation(TDesignation value) { SetLook(value, FTextureColor); }
    TColorTexture TextureColor() const { return FTextureColor; }
    void SetTextureColor(TColorTexture value) { SetLook(FDesignation, value); }

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);

    bool Hot() const { return FHot; }
    bool Pressed() const { return FPressed; }
    // The picture the button shows now.
    TSysBtnState State() const;

    TNotifyEvent OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Click();

    bool FPressed = false;
    bool FHot = false;
    bool FEnabled = true;
    TDesignation FDesignation = dNone;
    TColorTexture FTextureColor = ctNone;
};

}  // namespace kv
