#pragma once
// The push button's look on the Qt side: a TButtonLook names the caption in Qt's terms (text,
// font, glyph image); the picture comes from the kit's TButtonFace (skin/draw/KR_BTN_Paint.h)
// and only the caption's letters are drawn here, in the button's font, between the kit's face
// and its rim.
//
// Threading: GUI thread only (system colours and fonts).

#include "skin/qt/KR_GDI.h"
#include "skin/draw/KR_BTN_Paint.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>

namespace kv {

struct TButtonLook : TButtonState {
    QString Caption;
    QFont Font;
    QImage Glyph;  // empty: no glyph; twice as wide as high: enabled and disabled images
};

// The kit's face of a look: its caption measured in its font, its glyph as the kit's picture.
TButtonFace FaceOf(const TButtonLook& look);

// The whole button as a 24-bit image. The plain look first paints the glyph's transparent
// colour over with the button face in look.Glyph itself (that change is meant to last: the
// button keeps it).
QImage PaintButton(TButtonLook& look, bool richLook);

// The kit's face alone (DrawFace of the kit) on an image.
void DrawFace(QImage& image, const TButtonLook& look, bool enabledOutline, bool pressed);

// Where the caption's text cell starts, and where the glyph goes (right and bottom exclusive).
QPoint CaptionOrigin(const TButtonLook& look);
TRect GlyphDestination(const TButtonLook& look, int glyphWidth, int glyphHeight);

}  // namespace kv
