// TKRForm's system menu: one popup for all skinned forms, rebuilt each time it opens.
#include "skin/qt/KRForms.h"

#include "skin/qt/KRFormC.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPixmap>

namespace kv {

namespace {

QPointer<QMenu> gSystemMenuPopup;

// The glyph was built for the item's state; shown disabled it stays the kit's own embossed
// picture instead of being greyed a second time.
QIcon GlyphIcon(const QImage& glyph) {
    const QPixmap picture = QPixmap::fromImage(glyph);
    QIcon icon;
    icon.addPixmap(picture, QIcon::Normal);
    icon.addPixmap(picture, QIcon::Disabled);
    return icon;
}

}  // namespace

QMenu* TKRForm::SystemMenuPopup() { return gSystemMenuPopup; }

// The menu may be the one whose item is being dispatched right now: it goes once control is
// back in the event loop.
void TKRForm::DiscardSystemMenu() {
    if (!gSystemMenuPopup) return;
    gSystemMenuPopup->hide();
    gSystemMenuPopup->deleteLater();
    gSystemMenuPopup = nullptr;
}

void TKRForm::ShowSystemMenu() {
    if (!gSystemMenuPopup) gSystemMenuPopup = new QMenu(this);
    BuildSystemMenu();
    gSystemMenuPopup->popup(pos() + QPoint(kFrameWidth, kCaptionHeight + 1));
}

void TKRForm::BuildSystemMenu() {
    QMenu* menu = gSystemMenuPopup;
    if (!menu) return;
    menu->clear();
    QImage glyph;
    auto add = [&](const char* text, bool enabled, TMenuGlyph picture, void (TKRForm::*action)()) {
        QAction* item = menu->addAction(QString::fromUtf8(text));
        item->setEnabled(enabled);
        if (BuildMenuGlyph(&glyph, enabled, picture)) item->setIcon(GlyphIcon(glyph));
        if (action) connect(item, &QAction::triggered, this, [this, action] { (this->*action)(); });
    };

    const bool maximized = isMaximized();
    const bool minimized = isMinimized();
    bool any = false;
    if (FBorderIcons & (biMinimize | biMaximize)) {
        add("&Восстановить", maximized || minimized, mgRestore,
            maximized   ? &TKRForm::MaxBtnAction
            : minimized ? &TKRForm::MinBtnAction
                        : nullptr);
        any = true;
    }
    if (FBorderIcons & biHelp) {
        add("&Подсказка", true, mgHelp, &TKRForm::HlpBtnAction);
        any = true;
    }
    if (FBorderIcons & biMaximize) {
        add("&Развернуть", !maximized, mgMaximize, &TKRForm::MaxBtnAction);
        any = true;
    }
    if (FBorderIcons & biMinimize) {
        add("&Свернуть", !minimized, mgMinimize, &TKRForm::MinBtnAction);
        any = true;
    }
    if (any) menu->addSeparator();
    add("&Закрыть   ALt + F4", true, mgClose, &TKRForm::ClsBtnAction);
}

}  // namespace kv
