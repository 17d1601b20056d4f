// TKRForm painting: background and frame, caption bar with icon and caption buttons, caption
// text. The whole window is composed in one image and copied in one step.
#include "skin/KRForms.h"

#include "skin/KRFormC.h"
#include "skin/KR_GDI.h"
#include "skin/KR_TEXTURE.h"

#include <QImage>
#include <QPainter>

#include <array>

namespace kv {

namespace {

struct TFrameColors {
    TColor Dark, Light, Middle;
};

// A frame line from its first point up to, not including, its second; coordinates relative to
// the frame's corners L = 0, T = 29, R = Width - 1, B = Height - 1.
enum TFrameEdge { feL, feT, feR, feB };
struct TFramePoint {
    TFrameEdge X;
    int Dx;
    TFrameEdge Y;
    int Dy;
};
struct TFrameLine {
    int Shade;  // 0 dark, 1 light, 2 middle
    TFramePoint From, To;
};

// Upward lines end at T - 1 because the end point is not drawn: stopping before row 28, their last
// pixel is on row 29, the first below the caption. Order matters too, as later entries overwrite
// earlier ones: the middle line in column 3 crosses the light line on row B - 3.
constexpr std::array<TFrameLine, 16> kFrameLines{{
    {0, {feL, 0, feT, 0}, {feL, 0, feB, 0}},
    {0, {feL, 0, feB, 0}, {feR, 0, feB, 0}},
    {0, {feR, 0, feB, 0}, {feR, 0, feT, -1}},
    {0, {feL, 4, feT, 0}, {feR, -3, feT, 0}},
    {0, {feL, 4, feT, 0}, {feL, 4, feB, -4}},
    {0, {feL, 4, feB, -4}, {feR, -4, feB, -4}},
    {0, {feR, -4, feB, -4}, {feR, -4, feT, 0}},
    {1, {feL, 1, feT, 0}, {feL, 1, feB, 0}},
    {1, {feL, 1, feB, -3}, {feR, -1, feB, -3}},
    {1, {feR, -3, feB, -4}, {feR, -3, feT, -1}},
    {2, {feL, 3, feT, 0}, {feL, 3, feB, -2}},
    {2, {feL, 2, feT, 0}, {feL, 2, feB, -1}},
    {2, {feL, 1, feB, -1}, {feR, -1, feB, -1}},
    {2, {feL, 2, feB, -2}, {feR, -1, feB, -2}},
    {2, {feR, -1, feB, -1}, {feR, -1, feT, -1}},
    {2, {feR, -2, feB, -2}, {feR, -2, feT, -1}},
}};

QPoint Resolve(const TFramePoint& p, const int edges[4]) {
    return {edges[p.X] + p.Dx, edges[p.Y] + p.Dy};
}

}  // namespace

void TKRForm::paintEvent(QPaintEvent*) {
    if (FPaintLocked) return;
    QImage canvas(size(), QImage::Format_RGB32);
    // A window without width or height gives a null image, and there is nothing to draw.
    if (canvas.isNull()) return;
    // This must run first, since it fills the whole image; the title comes last so that it lies on
    // the caption bar.
    PaintFrame(canvas);
    PaintCaption(canvas);
    PaintCaptionText(canvas);
    QPainter(this).drawImage(0, 0, canvas);
}

void TKRForm::PaintFrame(QImage& canvas) {
    TFrameColors colors{clGray, clWhite, clSilver};
    if (FActiveLook)
        colors = RichLook() ? TFrameColors{RGB(99, 101, 123), RGB(254, 254, 254), RGB(173, 166, 189)}
                            : TFrameColors{clBlack, clWhite, clSilver};
    if (!PaintTexture(canvas, canvas.rect())) canvas.fill(ToQRgb(FColor));

    // Indexed by TFrameEdge, so the order must match it. A 300 x 200 window gives 0, 29, 299, 199,
    // and the point {feR, -3, feT, 0} becomes (296, 29).
    const int edges[4] = {0, kCaptionHeight, width() - 1, height() - 1};
    const TColor shades[3] = {colors.Dark, colors.Light, colors.Middle};
    for (const TFrameLine& line : kFrameLines) {
        const QPoint from = Resolve(line.From, edges);
        const QPoint to = Resolve(line.To, edges);
        DrawLine(canvas, from.x(), from.y(), to.x(), to.y(), shades[line.Shade]);
    }
}

// False means nothing was drawn and the caller must fill the canvas with FColor. The screen depth
// is asked at each paint, not only when the texture is set.
bool TKRForm::PaintTexture(QImage& canvas, const QRect& r) {
    if (!IsHighColor(ScreenColorDepth()) || FTexture == itNone) return false;
    QImage tile;
    TTextureMap map;
    LoadTextureMap(FTexture, map);
    if (!BuildTextureTile(&tile, map, FColor)) return false;
    // The pattern repeats from the window's top-left corner.
    QPainter(&canvas).fillRect(r, QBrush(tile));
    return true;
}

// Painting also changes state: it sets the enabled flag of the shown buttons from FActiveLook,
// replacing what LayoutCaptionButtons gave them.
void TKRForm::PaintCaption(QImage& canvas) {
    // The count uses isHidden, which tells a button's own state, so it is right even while the
    // form itself is not yet visible.
    int visible = 0;
    for (TKRSysBtn* button : LinkedButtons())
        if (button && !button->isHidden()) ++visible;
    PaintCaptionBar(&canvas, width(), FKindCaption, !FActiveLook,
                    static_cast<std::uint8_t>(visible));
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
    // Measured on a fixed letter, so the line does not move with the title's content.
    const int h = TextHeight(captionFont, QStringLiteral("W"));

    QRect box = FCaptionRect.adjusted(FIconRect.isEmpty() ? 8 : 24, 0, 0, 0);
    box.translate(1, 0);
    // QRect's bottom is inclusive: 0 + 28 + 1 gives the 29 rows, and a text height of 13 gives (29
    // - 13) / 2 + 1 = 9 for the shadow, 8 for the text. This must precede setHeight, which changes
    // the bottom used here.
    box.setTop((box.top() + box.bottom() + 1 - h) / 2 + 1);
    box.setHeight(h);

    const QString caption = QStringLiteral("  ") + windowTitle();
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs;
    QPainter painter(&canvas);
    painter.setFont(captionFont);
    painter.setLayoutDirection(layoutDirection());
    painter.setPen(QColor(ToQRgb(shadow)));
    painter.drawText(box, flags, caption);
    painter.setPen(QColor(ToQRgb(text)));
    // Drawn after the shadow and one pixel up and left, so the shadow shows only at the lower
    // right.
    painter.drawText(box.translated(-1, -1), flags, caption);
}

}  // namespace kv
