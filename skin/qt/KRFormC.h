#pragma once
// KRFormC, the Qt side: the caption bar and menu glyphs of skin/draw/KRFormC.h on QImages.
// BuildMenuGlyph makes a 16 x 16 QImage::Format_Indexed8 image over the standard 16-colour
// palette (MenuGlyphPalette), which the system menu takes as its icons.
//
// Threading: GUI thread (system colours are read there).

#include "skin/qt/KR_GDI.h"
#include "skin/draw/KRFormC.h"

#include <QList>
#include <QRgb>

namespace kv {

// Draws over the canvas's pixels, keeping its format. Nothing happens without a canvas.
void PaintCaptionBar(QImage* canvas, int width, std::uint8_t kind, bool inactive,
                     std::uint8_t buttonCount);

// False, doing nothing, without a bitmap; otherwise true, also for mgNone and unknown values,
// which leave the bitmap plain.
bool BuildMenuGlyph(QImage* bitmap, bool enabled, TMenuGlyph glyph);

// MenuGlyphColors as Qt's colour table.
const QList<QRgb>& MenuGlyphPalette();

}  // namespace kv
