#pragma once
// TKRButton: the skinned push button.
//
// On a high-colour screen (ScreenColorDepth of 16 or more, taken once at construction) it is a
// rounded slab shaded through one of nine colour schemes, with a rim that turns to the
// selection colour while it has the focus; on a low-colour screen a classic bevelled button.
// All drawing is done by the pure routines of KR_BTN_Paint; the widget keeps the state, blits
// the picture and reacts to mouse, keys and focus.
//
// Behaviour:
// - A press is any mouse button going down on it, or Space or Enter going down while it has the
//   focus with no Shift, Ctrl or Alt held. The key raises OnClick at once, then presses; the
//   mouse click comes when the left button is released over the button (a double click raises
//   OnDblClick instead). A bNormal button is down from the press to the release (mouse up
//   anywhere, or the key going up); a bToggle button flips on every press, and one that goes
//   down with a non-zero GroupIndex lifts every other down TKRButton of the same parent.
// - It takes the focus only when its owner gives it, or by Tab when TabStop is set.
// - With ParentColor set it follows its parent's colour, which a parent offers as a Qt property
//   named "Color" holding a TColor; a parent that changes its colour calls
//   CMParentColorChanged on its buttons. The matching scheme is chosen by TextureForColor.
// - Events are read when they fire and may be reassigned at any time, also from inside one.
//
// Threading: GUI thread only.

#include "skin/qt/KR_BTN_Paint.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace kv {

class TKRButton : public QWidget {
    Q_OBJECT

public:
    explicit TKRButton(QWidget* parent = nullptr);

    bool Down() const { return FDown; }
    void SetDown(bool value);

    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& value);

    TColorTexture ColorTexture() const { return FColorTexture; }
    // Rebuilds the ramp when the scheme changes; on a low-colour screen every call clears it.
    // The selection colour stays as it is.
    void SetColorTexture(TColorTexture value);

    TBtnUpDownStyle Style() const { return FStyle; }
    void SetStyle(TBtnUpDownStyle value);

    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value) { FGroupIndex = value; }

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);

    TKindSelect SelectKind() const { return FSelectKind; }
    // ksRed selects red; ksDefault the current scheme's selection colour. Only a change acts.
    void SetSelectKind(TKindSelect value);

    TColor ColorParent() const { return FColorParent; }
    // The background around the slab; the scheme is not re-chosen.
    void SetColorParent(TColor value);

    // In the plain look the glyph's transparent colour is painted over with the button face in
    // the stored glyph itself, and that is what this returns afterwards.
    const QImage& Glyph() const { return FGlyph; }
    void SetGlyph(const QImage& value);

    TBtnKindFont KindFont() const { return FKindFont; }
    void SetKindFont(TBtnKindFont value);

    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor value);

    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);

    bool TabStop() const { return focusPolicy() != Qt::NoFocus; }
    void SetTabStop(bool value);

    // The parent's colour changed: `color` is the new one when the parent passes it, else the
    // parent's "Color" property is read. Acts only while ParentColor is set.
    void CMParentColorChanged(std::optional<TColor> color);

    // The state behind the look, as the tests and the owner may want to see it.
    const TColorRamp& FaceColors() const { return FFaceColors; }
    TColor ShadowColor() const { return FShadowColor; }
    TColor SelectColor() const { return FSelectColor; }
    bool Focused() const { return FFocused; }
    int ColorDepth() const { return FColorDepth; }

    // The picture the button shows now, as paintEvent blits it.
    QImage Render();

    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void()> OnEnter;
    std::function<void()> OnExit;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Press();
    void ReleaseGroup();
    void Lift();
    std::optional<TColor> ParentColorProperty() const;
    void FollowParentColor(TColor color);
    static bool IsPressKey(const QKeyEvent& event);

    bool FDown = false;
    QImage FGlyph;
    QString FCaption;
    TColorTexture FColorTexture = ctBlue;
    TBtnUpDownStyle FStyle = bNormal;
    int FGroupIndex = 0;
    TAlignment FAlignment = taLeftJustify;
    TKindSelect FSelectKind = ksDefault;
    bool FParentColor = false;
    TColor FColorParent = clBtnFace;
    TBtnKindFont FKindFont = bfNone;
    TColor FFontColor = clWindowText;
    TColor FShadowColor = clBtnShadow;
    TColor FSelectColor = 0xBF4C4C;
    TColorRamp FFaceColors{};
    bool FFocused = false;
    bool FClicked = false;  // a left press that a release over the button turns into a click
    int FColorDepth = 0;
};

}  // namespace kv
