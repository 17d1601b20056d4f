// TKRForm: construction, properties, caption-button linking and layout, window shape.
#include "skin/KRForms.h"

#include "skin/KRFormShape.h"
#include "skin/draw/KRFormLayout.h"

#include <QLayout>
#include <QRegion>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace kv {

namespace {

// Keeps painting off while the look or shape is half changed, and restores the previous state
// however the change ends.
class TPaintLock {
public:
    // Remembering the old flag lets locks nest: SetKindCaption holds one while SetRoundedShape
    // takes another, and the inner one leaves painting off when it ends.
    explicit TPaintLock(bool& flag) : FFlag(flag), FWas(flag) { FFlag = true; }
    ~TPaintLock() { FFlag = FWas; }
    TPaintLock(const TPaintLock&) = delete;
    TPaintLock& operator=(const TPaintLock&) = delete;

private:
    bool& FFlag;
    bool FWas;
};

}  // namespace

// The member pointers let one linking and layout routine serve every slot. The four setters pick
// their entry of kSlots by index, so its order must not change without them.
struct TKRForm::TSlot {
    TDesignation Role;
    TBorderIcon Icon;
    QPointer<TKRSysBtn> TKRForm::*Button;
    void (TKRForm::*Action)();
};

// In layout order, from the leftmost: help, minimize, maximize, close.
const TKRForm::TSlot TKRForm::kSlots[4] = {
    {dHelp, biHelp, &TKRForm::FBtnHlp, &TKRForm::HlpBtnAction},
    {dMinimize, biMinimize, &TKRForm::FBtnMin, &TKRForm::MinBtnAction},
    {dMaximize, biMaximize, &TKRForm::FBtnMax, &TKRForm::MaxBtnAction},
    {dClose, biSystemMenu, &TKRForm::FBtnCls, &TKRForm::ClsBtnAction},
};

TKRForm::TKRForm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    // Aligned content (the form's layout) fills only the inner area.
    setContentsMargins(kFrameWidth, kCaptionHeight, kFrameWidth, kFrameWidth);
    setMouseTracking(true);
    // Qt then skips erasing the background, since paintEvent draws an image as large as the
    // window.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TKRForm::~TKRForm() { DiscardSystemMenu(); }

bool TKRForm::event(QEvent* event) {
    // A form that did not arrange itself does so before it is first shown.
    if (event->type() == QEvent::Polish && !FArranged) ArrangeAtCreate();
    if (event->type() == QEvent::WindowIconChange) {
        // The rectangle must be current before the repaint: whether it is empty decides if an icon
        // is drawn and where the title starts.
        RefreshIconRect();
        update();
    }
    return QWidget::event(event);
}

void TKRForm::ArrangeAtCreate() {
    FArranged = true;
    setFixedSize(FFixedWidth, FFixedHeight);
    FCaptionRect = QRect(0, 0, width(), kCaptionHeight);
    // The flag keeps a second call from moving the same controls by another (5, 29).
    if (FShiftPending) ShiftChildControls();
    RefreshCaptionRect();
    RefreshIconRect();
    FDragX = FDragY = -1;
}

void TKRForm::ShiftChildControls() {
    for (QObject* child : children()) {
        auto* control = qobject_cast<QWidget*>(child);
        // Child windows have screen positions, and caption buttons are placed by
        // LayoutCaptionButtons, so neither takes the shift.
        if (!control || control->isWindow() || qobject_cast<TKRSysBtn*>(control)) continue;
        if (layout() && layout()->indexOf(control) >= 0) continue;
        control->move(control->pos() + QPoint(kFrameWidth, kCaptionHeight));
        // Cleared only when a control has moved, so a form that has none yet keeps its shift for a
        // later call.
        FShiftPending = false;
    }
}

QRect TKRForm::InnerArea() const { return contentsRect(); }

void TKRForm::SetClientWidget(QWidget* client) {
    if (!client) return;
    if (!layout()) {
        auto* box = new QVBoxLayout(this);
        // The form's own contents margins already keep the caption and frame free.
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        // The default constraint could give the window a minimum size taken from its content,
        // against the fixed size.
        box->setSizeConstraint(QLayout::SetNoConstraint);
    }
    layout()->addWidget(client);
}

bool TKRForm::RichLook() const { return IsHighColor(ScreenColorDepth()) && FKindCaption != kcNone; }

QPointer<TKRSysBtn>& TKRForm::SlotButton(const TSlot& slot) { return this->*slot.Button; }

void TKRForm::SetBtnCls(TKRSysBtn* value) { LinkButton(kSlots[3], value); }
void TKRForm::SetBtnHlp(TKRSysBtn* value) { LinkButton(kSlots[0], value); }
void TKRForm::SetBtnMin(TKRSysBtn* value) { LinkButton(kSlots[1], value); }
void TKRForm::SetBtnMax(TKRSysBtn* value) { LinkButton(kSlots[2], value); }

void TKRForm::LinkButton(const TSlot& slot, TKRSysBtn* value) {
    QPointer<TKRSysBtn>& button = SlotButton(slot);
    if (value == button) return;
    if (value && !value->SetLook(slot.Role, ctSilver)) value = nullptr;
    button = value;
    if (!value) {
        FBorderIcons &= static_cast<TBorderIcons>(~slot.Icon);
        return;
    }
    if (value->parentWidget() != this) value->setParent(this);
    value->hide();
    value->SetEnabled(false);
    // The handler lives in the button, which can outlive the form if it is given another parent;
    // the guarded pointer then makes a click do nothing.
    QPointer<TKRForm> form(this);
    const auto action = slot.Action;
    value->OnClick = [form, action](QObject*) {
        if (form) (form->*action)();
    };
    // Counts needs both the icon bit and the button, so both are in place before the layout runs.
    FBorderIcons |= slot.Icon;
    LayoutCaptionButtons();
}

void TKRForm::SetFixedWidth(int value) {
    if (value == FFixedWidth) return;
    FFixedWidth = value;
    setFixedWidth(value);
}

void TKRForm::SetFixedHeight(int value) {
    if (value == FFixedHeight) return;
    FFixedHeight = value;
    setFixedHeight(value);
}

void TKRForm::SetKindCaption(TKindCaption value) {
    // Lowered before the comparison, so on a low-colour screen a rich request to a form already at
    // kcNone ends at the next line.
    if (!IsHighColor(ScreenColorDepth())) value = kcNone;
    if (value == FKindCaption) return;
    {
        TPaintLock lock(FPaintLocked);
        // Stored before the layout, which reads it through RichLook to choose the look of the
        // buttons.
        FKindCaption = value;
        RefreshCaptionRect();
        SetRoundedShape(value != kcNone);
    }
    update();
}

void TKRForm::SetTexture(TInvoiceTexture value) {
    if (!IsHighColor(ScreenColorDepth())) value = itNone;
    FTexture = value;
    if (value != itNone) update();
}

void TKRForm::SetColor(TColor value) {
    if (value == FColor) return;
    FColor = value;
    update();
}

void TKRForm::SetBorderIcons(TBorderIcons value) {
    if (value == FBorderIcons) return;
    FBorderIcons = value;
    LayoutCaptionButtons();
    update();
}

void TKRForm::RefreshCaptionRect() {
    FCaptionRect = QRect(0, 0, width(), kCaptionHeight);
    // Overwriting the remembered set defeats the early return in LayoutCaptionButtons whenever the
    // current icons are not just biHelp, so the row is placed again even at an unchanged width.
    FLaidOutIcons = biHelp;
    LayoutCaptionButtons();
}

void TKRForm::RefreshIconRect() {
    FIconRect = windowIcon().isNull() ? QRect() : QRect(6, 7, 16, 16);
}

std::array<TKRSysBtn*, 4> TKRForm::LinkedButtons() const {
    return {FBtnHlp, FBtnMin, FBtnMax, FBtnCls};
}

bool TKRForm::Counts(const TSlot& slot) {
    return (FBorderIcons & slot.Icon) && SlotButton(slot);
}

void TKRForm::LayoutCaptionButtons() {
    // The width test borrows FRegionWidth from the window region; the value -1 there matches no
    // width and so forces a new layout.
    if (FBorderIcons == FLaidOutIcons && FRegionWidth == width()) return;
    std::array<bool, 4> counts{};
    for (int i = 0; i < 4; ++i) counts[i] = Counts(kSlots[i]);
    const TCaptionButtonRow row = LayoutCaptionRow(width(), RichLook(), counts);
    for (int i = 0; i < 4; ++i) {
        TKRSysBtn* button = SlotButton(kSlots[i]);
        if (!button) continue;
        if (row.Shown[i]) {
            button->move(row.Left[i], kCaptionButtonTop);
            button->SetEnabled(true);
            button->show();
        } else {
            button->hide();
            button->SetEnabled(false);
        }
    }
    UpdateButtonColors();
    FLaidOutIcons = FBorderIcons;
}

void TKRForm::UpdateButtonColors() {
    const TColorTexture scheme = RichLook() ? ctSilver : ctNone;
    for (const TSlot& slot : kSlots) {
        TKRSysBtn* button = SlotButton(slot);
        if (button && button->TextureColor() != scheme) button->SetLook(slot.Role, scheme);
    }
}

// Returns true only when a new mask was set, false for an empty size or an unchanged shape.
// FRegionKind is 1 for rounded and 2 for rectangular; its initial 0 matches neither, so the first
// call with a real size sets the mask.
bool TKRForm::ApplyWindowRegion(int w, int h) {
    if (w == 0 || h == 0) return false;
    if (w == FRegionWidth && h == FRegionHeight &&
        ((FRegionKind == 1 && FRoundedShape) || (FRegionKind == 2 && !FRoundedShape)))
        return false;
    FRegionKind = FRoundedShape ? 1 : 2;
    FRegionWidth = w;
    FRegionHeight = h;
    setMask(FRoundedShape ? RoundedWindowRegion(w, h) : QRegion(0, 0, w, h));
    return true;
}

void TKRForm::SetRoundedShape(bool rounded) {
    if (rounded == FRoundedShape) return;
    TPaintLock lock(FPaintLocked);
    EndDrag();
    if (rounded) {
        // Set first because ApplyWindowRegion reads it. With a zero width or height that call
        // returns false, and the block below then falls back to the rectangular shape and kcNone.
        FRoundedShape = true;
        if (ApplyWindowRegion(width(), height()))
            FRegionWidth = -1;
        else
            rounded = false;
    }
    if (!rounded) {
        FRoundedShape = false;
        FKindCaption = kcNone;
        if (ApplyWindowRegion(width(), height())) FRegionWidth = -1;
    }
    RefreshIconRect();
}

void TKRForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!isMinimized()) {
        // The layout comes before the region: its early return compares FRegionWidth with the new
        // width, and ApplyWindowRegion stores the new width there.
        LayoutCaptionButtons();
        ApplyWindowRegion(width(), height());
    }
    update();
    RefreshCaptionRect();
}

}  // namespace kv
