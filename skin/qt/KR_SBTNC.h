#pragma once
// KR_SBTNC, the Qt side: the caption-button pictures of skin/draw/KR_SBTNC.h drawn on a QImage.
// Threading: as there.

#include "skin/qt/KR_GDI.h"
#include "skin/draw/KR_SBTNC.h"

namespace kv {

// Draws the picture at the canvas origin, cut at its edges; nothing for a missing canvas or
// keys outside the tables.
void PaintSysGlyph(QImage* canvas, TColorTexture textureColor, TSysBtnState state,
                   TDesignation designation);

}  // namespace kv
