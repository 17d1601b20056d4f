#include "skin/KR_BTN_Paint.h"

namespace kv {

namespace {

void PaintRich(QImage& image, const TButtonLook& look) {
    // A pressed button looks enabled even when it is not; only a raised disabled one greys out.
    const bool live = look.Down || look.Enabled;
    const TBtnKindFont autoEffect = live && !look.Down ? bfRaised : bfLowered;
    DrawFace(image, look, live, look.Down);
    DrawGlyphTransparent(image, look, live);
    DrawCaption(image, look, live, look.KindFont == bfAuto ? autoEffect : look.KindFont);
    if (look.Enabled) DrawRichBorder(image, look);
}

}  // namespace

QImage PaintButton(TButtonLook& look, bool richLook) {
    QImage image = NewBitmap24(look.Width, look.Height);
    if (image.isNull()) return image;
    if (richLook) {
        PaintRich(image, look);
    } else {
        FillGlyphBackground(look.Glyph);
        DrawPlainFrame(image, look);
        DrawPlainContent(image, look);
    }
    return image;
}

}  // namespace kv
