#pragma once
// The push button's look, drawn without a window: everything the button shows is a function of
// a TButtonLook, painted into a 24-bit image of the button's size that the widget only blits.
//
// Rich look (high-colour screen): a 6 x 6 rounded dark outline, a face shaded through the
// scheme's 16-step ramp, the glyph with its transparent colour, the caption with its effect,
// and, for an enabled button, an anti-aliased rim that takes the selection colour while
// focused. Plain look: a classic two-step bevel in system colours with an opaque glyph.
// Pressing never shifts glyph or caption; only face, rim and the bfAuto effect change.
//
// Threading: GUI thread only (system colours and fonts).

#include "skin/KR_BTN_Scheme.h"
#include "skin/KR_GDI.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>

namespace kv {

struct TButtonLook {
    int Width = 75;
    int Height = 23;
    bool Enabled = true;
    bool Down = false;
    bool Focused = false;
    TColor ColorParent = clBtnFace;
    TColor SelectColor = 0xBF4C4C;
    TColor ShadowColor = clBtnShadow;
    TColorRamp FaceColors{};
    QString Caption;
    QFont Font;
    TColor FontColor = clWindowText;
    TAlignment Alignment = taCenter;
    TBtnKindFont KindFont = bfNone;
    QImage Glyph;  // empty: no glyph; twice as wide as high: enabled and disabled images
};

// The whole button. The plain look first paints the glyph's transparent colour over with the
// button face in look.Glyph itself (that change is meant to last: the button keeps it).
QImage PaintButton(TButtonLook& look, bool richLook);

// The pieces, in the order PaintButton uses them; R is the client rectangle (0, 0, W, H).
void DrawFace(QImage& image, const TButtonLook& look, bool enabledOutline, bool pressed);
void DrawGlyphTransparent(QImage& image, const TButtonLook& look, bool enabledImage);
void DrawCaption(QImage& image, const TButtonLook& look, bool enabledColors, TBtnKindFont effect);
void DrawRichBorder(QImage& image, const TButtonLook& look);
void FillGlyphBackground(QImage& glyph);
void DrawPlainFrame(QImage& image, const TButtonLook& look);
void DrawPlainContent(QImage& image, const TButtonLook& look);

// Where the caption's text cell starts, and where the glyph goes (right and bottom exclusive).
QPoint CaptionOrigin(const TButtonLook& look);
TRect GlyphDestination(const TButtonLook& look, int glyphWidth, int glyphHeight);

// The part of the glyph picture that is drawn: the left or right square of a double-width
// glyph by `enabledImage`, else the whole picture.
QRect GlyphSource(const QImage& glyph, bool enabledImage);

}  // namespace kv
