/*
 * Draws a caption-button picture over the canvas's present pixels, working on a kit copy that is
 * written back afterwards.
 */
#include "skin/qt/KR_SBTNC.h"

namespace kv {

void PaintSysGlyph(QImage* canvas, TColorTexture textureColor, TSysBtnState state,
                   TDesignation designation) {
    if (!canvas) return;
    TKRBitmap picture = ToKRBitmap(*canvas);
    PaintSysGlyph(picture, textureColor, state, designation);
    CopyToQImage(picture, *canvas);
}

}  // namespace kv
