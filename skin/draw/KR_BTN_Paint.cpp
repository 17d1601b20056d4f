#include "skin/draw/KR_BTN_Paint.h"

namespace kv {

TKRBitmap PaintButtonUnderCaption(TButtonFace& face, bool richLook) {
    TKRBitmap image(face.Width, face.Height);
    if (image.IsNull()) return image;
    if (richLook) {
        // A pressed button looks enabled even when it is not; only a raised disabled one greys out.
        const bool live = face.Down || face.Enabled;
        DrawFace(image, face, live, face.Down);
        DrawGlyphTransparent(image, face, live);
    } else {
        FillGlyphBackground(face.Glyph);
        DrawPlainFrame(image, face);
        DrawPlainGlyph(image, face);
    }
    return image;
}

void PaintButtonOverCaption(TKRBitmap& image, const TButtonFace& face, bool richLook) {
    if (richLook && face.Enabled && !image.IsNull()) DrawRichBorder(image, face);
}

}  // namespace kv
