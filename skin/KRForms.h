#pragma once
// TKRForm: the skinned top-level window. It has no system frame (Qt::FramelessWindowHint); it
// draws its own 29-row caption (five looks, KRFormC) with icon and title, a 5-pixel frame on the
// left, right and bottom, a background of its Color or a texture (KR_TEXTURE), and up to four
// caption buttons (TKRSysBtn) that it places, enables and wires to its own actions. It is moved
// by dragging the caption: through the platform's own move request (QWindow::startSystemMove)
// where the platform has one, else with its own mouse handling (the window follows the mouse's
// global travel, but its caption never goes above the top of the screen). It opens its own system menu from the caption icon, and keeps a fixed outer size.
//
// Look: rich when ScreenColorDepth() is 16 or more and KindCaption is not kcNone (rounded top
// corners as the window mask, 21 x 21 ctSilver caption buttons at a pitch of 23), otherwise
// plain (rectangular, 19 x 19 ctNone buttons at a pitch of 20). On a low-colour screen
// KindCaption and Texture stay at kcNone and itNone.
//
// Content: a derived form builds its controls as in an ordinary window, sets FixedWidth and
// FixedHeight, and then calls ArrangeAtCreate(), which moves every unmanaged child (not a caption
// button, not in the form's layout) by (5, 29) into the inner area. SetClientWidget instead puts
// an existing widget into the form's layout, where it fills the inner area (InnerArea(): the
// window shrunk by 5 left, right and bottom and by 29 at the top).
//
// Events fire with the form as sender and are skipped when empty: OnMinClick, OnMaxClick,
// OnHlpClick, OnClsClick before the caption-button action's command; OnMove on every move;
// OnMinimize whenever the window has become minimized, from any source.
//
// One system menu exists at a time for all skinned forms (SystemMenuPopup()); it is discarded
// (released once the event that discards it has been dispatched) when a form is destroyed or
// deactivated, at every caption-button action and on a mouse release outside the icon.
//
// Threading: GUI thread only.

#include "skin/KR_SBTN.h"
#include "skin/KR_TYPE.h"

#include <QCursor>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class QImage;
class QMenu;

namespace kv {

// The window commands of the caption buttons and the system menu.
enum TSysCommand : std::uint8_t { scMinimize, scMaximize, scRestore, scClose, scContextHelp };

class TKRForm : public QWidget {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject* sender)>;

    static constexpr int kCaptionHeight = 29;
    static constexpr int kFrameWidth = 5;

    explicit TKRForm(QWidget* parent = nullptr);
    ~TKRForm() override;

    // Fixed size, caption rectangle, moving the derived form's controls into the inner area,
    // caption buttons and icon. Run by derived forms at the end of their construction; a form
    // that never ran it runs it before it is first shown.
    void ArrangeAtCreate();

    // Caption buttons. Linking hides and disables the button (the layout then shows the ones
    // that count), makes it a child of the form, gives it the slot's role, routes its OnClick
    // to the slot's action and adds the slot's border icon. A button that cannot take the size
    // is not linked and the border icon is removed. A destroyed button unlinks itself; its
    // border icon stays.
    TKRSysBtn* BtnCls() const { return FBtnCls; }
    TKRSysBtn* BtnHlp() const { return FBtnHlp; }
    TKRSysBtn* BtnMin() const { return FBtnMin; }
    TKRSysBtn* BtnMax() const { return FBtnMax; }
    void SetBtnCls(TKRSysBtn* value);
    void SetBtnHlp(TKRSysBtn* value);
    void SetBtnMin(TKRSysBtn* value);
    void SetBtnMax(TKRSysBtn* value);

    int FixedWidth() const { return FFixedWidth; }
    int FixedHeight() const { return FFixedHeight; }
    void SetFixedWidth(int value);
    void SetFixedHeight(int value);

    TKindCaption KindCaption() const { return FKindCaption; }
    void SetKindCaption(TKindCaption value);

    bool Moveable() const { return FMoveable; }
    void SetMoveable(bool value) { FMoveable = value; }

    // Setting itNone takes effect at the next paint; another texture repaints at once.
    TInvoiceTexture Texture() const { return FTexture; }
    void SetTexture(TInvoiceTexture value);

    // The background colour (a system colour follows the palette); clBtnFace at first.
    TColor Color() const { return FColor; }
    void SetColor(TColor value);

    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons value);

    bool RichLook() const;
    bool ActiveLook() const { return FActiveLook; }
    QRect InnerArea() const;
    QRect CaptionRect() const { return FCaptionRect; }
    QRect IconRect() const { return FIconRect; }
    void SetClientWidget(QWidget* client);

    // The caption-button actions; also what the system menu's items do.
    void MinBtnAction();
    void MaxBtnAction();
    void HlpBtnAction();
    void ClsBtnAction();

    // Carries out a window command as the platform would.
    void SystemCommand(TSysCommand command);

    void ShowSystemMenu();
    static QMenu* SystemMenuPopup();

    TNotifyEvent OnHlpClick;
    TNotifyEvent OnMaxClick;
    TNotifyEvent OnMinClick;
    TNotifyEvent OnClsClick;
    TNotifyEvent OnMove;
    TNotifyEvent OnMinimize;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct TSlot;
    static const TSlot kSlots[4];
    QPointer<TKRSysBtn>& SlotButton(const TSlot& slot);
    void LinkButton(const TSlot& slot, TKRSysBtn* value);
    bool Counts(const TSlot& slot);
    // The linked buttons in layout order (help, minimize, maximize, close); null where none.
    std::array<TKRSysBtn*, 4> LinkedButtons() const;

    bool ApplyWindowRegion(int w, int h);
    void SetRoundedShape(bool rounded);
    void RefreshCaptionRect();
    void RefreshIconRect();
    void LayoutCaptionButtons();
    void UpdateButtonColors();
    void ShiftChildControls();

    void PaintCaption(QImage& canvas);
    void PaintCaptionText(QImage& canvas);

    void BuildSystemMenu();
    static void DiscardSystemMenu();
    void Fire(const TNotifyEvent& handler) {
        if (handler) handler(this);
    }
    void EndDrag();

    bool FArranged = false;
    bool FPaintLocked = false;
    bool FRoundedShape = false;
    bool FActiveLook = false;
    bool FDragArmed = false;
    int FDragX = -1;
    int FDragY = -1;
    TBorderIcons FLaidOutIcons = 0;
    int FRegionWidth = -1;
    int FRegionHeight = -1;
    std::uint8_t FRegionKind = 0;
    QRect FCaptionRect;
    QRect FIconRect;
    bool FShiftPending = true;
    QCursor FSavedCursor;
    QPointer<TKRSysBtn> FBtnCls;
    QPointer<TKRSysBtn> FBtnHlp;
    QPointer<TKRSysBtn> FBtnMin;
    QPointer<TKRSysBtn> FBtnMax;

    int FFixedWidth = 0;
    int FFixedHeight = 0;
    TKindCaption FKindCaption = kcNone;
    bool FMoveable = true;
    TInvoiceTexture FTexture = itNone;
    TColor FColor = clBtnFace;
    TBorderIcons FBorderIcons = biSystemMenu | biMinimize | biMaximize;
};

}  // namespace kv
