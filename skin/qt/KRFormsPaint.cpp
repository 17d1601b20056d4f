// TKRForm painting: the kit's picture of the form (background, frame, caption bar), then the
// icon and the caption text over it. The whole window is composed in one image and copied in
// one step.
#include "skin/qt/KRForms.h"

#include "skin/qt/KR_GDI.h"
#include "skin/draw/KRFormC.h"
#include "skin/draw/KRFormPicture.h"

#include <QImage>
#include <QPainter>

namespace kv {

void TKRForm::paintEvent(QPaintEvent*) {
    // While the lock is set the paint event draws nothing, not even the background.
    if (FPaintLocked) return;
    int visible = 0;
    // A linked button may be null. The count goes into the look, so the caption picture is made
    // for the buttons now on show.
    for (TKRSysBtn* button : LinkedButtons())
        if (button && !button->isHidden()) ++visible;
    TFormLook look;
    look.Width = width();
    look.Height = height();
    look.Color = FColor;
    look.Texture = FTexture;
    look.HighColor = IsHighColor(ScreenColorDepth());
    look.Active = FActiveLook;
    look.Rich = RichLook();
    look.KindCaption = FKindCaption;
    look.VisibleButtons = static_cast<std::uint8_t>(visible);
    QImage canvas = ToQImage(PaintFormPicture(look), QImage::Format_RGB32);
    // An image that could not be made, such as one of zero size, is given up here before a painter
    // is opened on it.
    if (canvas.isNull()) return;
    PaintCaption(canvas);
    PaintCaptionText(canvas);
    QPainter(this).drawImage(0, 0, canvas);
}

void TKRForm::PaintCaption(QImage& canvas) {
    // The temporary painter ends with its statement, which matters because PaintCaptionText opens
    // another on the same image and Qt allows one painter per image at a time.
    if (!FIconRect.isEmpty())
        QPainter(&canvas).drawPixmap(FIconRect.topLeft(), windowIcon().pixmap(16, 16));
    // Caption buttons of an inactive form show disabled.
    for (TKRSysBtn* button : LinkedButtons())
        if (button && !button->isHidden()) button->SetEnabled(FActiveLook);
}

void TKRForm::PaintCaptionText(QImage& canvas) {
    if (FCaptionRect.isEmpty()) return;
    const bool rich = RichLook();
    const TColor shadow = FActiveLook ? clBlack : clGray;
    const TColor text = FActiveLook ? (rich ? RGB(232, 232, 242) : clWhite)
                                    : (rich ? RGB(217, 224, 230) : clSilver);
    QFont captionFont = font();
    captionFont.setBold(true);
    const int h = TextHeight(captionFont, QStringLiteral("W"));

    // Text starts 8 pixels into the caption, or 24 when the 16 pixel icon stands before it.
    QRect box = FCaptionRect.adjusted(FIconRect.isEmpty() ? 8 : 24, 0, 0, 0);
    box.translate(1, 0);
    // A caption with top 3 and bottom 22 and a text height of 14 gives (3 + 22 + 1 - 14) / 2 + 1 =
    // 7. The shadow is drawn there and the text one pixel higher, at the true centre 6.
    box.setTop((box.top() + box.bottom() + 1 - h) / 2 + 1);
    // Set after the top, because setTop keeps the bottom edge and so changes the height.
    box.setHeight(h);

    const QString caption = QStringLiteral("  ") + windowTitle();
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs;
    QPainter painter(&canvas);
    painter.setFont(captionFont);
    painter.setLayoutDirection(layoutDirection());
    painter.setPen(QColor(ToQRgb(shadow)));
    painter.drawText(box, flags, caption);
    painter.setPen(QColor(ToQRgb(text)));
    // Drawn after the shadow and one pixel up and left of it, so the shadow shows at the right and
    // lower edges of the letters.
    painter.drawText(box.translated(-1, -1), flags, caption);
}

}  // namespace kv
