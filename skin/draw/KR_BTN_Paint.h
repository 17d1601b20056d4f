#pragma once
// The push button's look, drawn without a window and without a toolkit: everything the button
// shows but its caption's letters is a function of a TButtonFace, painted into a picture of the
// button's size that a front end blits.
//
// Rich look (high-colour screen): a 6 x 6 rounded dark outline, a face shaded through the
// scheme's 16-step ramp, the glyph with its transparent colour, then (by the front end) the
// caption with its effect, then, for an enabled button, an anti-aliased rim that takes the
// selection colour while focused. Plain look: a classic two-step bevel in system colours with
// an opaque glyph, then the caption. Pressing never shifts glyph or caption; only face, rim and
// the bfAuto effect change.
//
// Text: the front end measures the caption in its font (CaptionWidth, CaptionHeight), draws it
// at CaptionOrigin with CaptionEffect's copies between PaintButtonUnderCaption and
// PaintButtonOverCaption.
//
// Threading: GUI thread only (system colours).

#include "skin/draw/KR_BTN_Scheme.h"
#include "skin/draw/KR_GDI.h"

namespace kv {

// What a button is, whatever the front end: its size, state and colours.
struct TButtonState {
    int Width = 75;
    int Height = 23;
    bool Enabled = true;
    bool Down = false;
    bool Focused = false;
    TColor ColorParent = clBtnFace;
    TColor SelectColor = 0xBF4C4C;
    TColor ShadowColor = clBtnShadow;
    TColorRamp FaceColors{};
    TColor FontColor = clWindowText;
    TAlignment Alignment = taCenter;
    TBtnKindFont KindFont = bfNone;
};

// The state and what the picture needs to know of the caption and the glyph.
struct TButtonFace : TButtonState {
    bool HasCaption = false;
    int CaptionWidth = 0;   // the caption's advance in the button's font
    int CaptionHeight = 0;  // the font's cell height (ascent plus descent)
    TKRBitmap Glyph;  // empty: no glyph; twice as wide as high: enabled and disabled images
};

// One copy of the caption's text: offset from CaptionOrigin and colour; the last is the text.
struct TCaptionCopy {
    int Dx = 0;
    int Dy = 0;
    TColor Color = 0;
};

struct TCaptionStrokes {
    int Count = 0;
    TCaptionCopy Copies[3];
};

// Face and glyph. The plain look first paints the glyph's transparent colour over with the
// button face in face.Glyph itself (that change is meant to last: the button keeps it).
TKRBitmap PaintButtonUnderCaption(TButtonFace& face, bool richLook);
// The rim of an enabled rich button, over the caption.
void PaintButtonOverCaption(TKRBitmap& image, const TButtonFace& face, bool richLook);

// The copies of the caption in drawing order, with the effect's shadows first; none without
// a caption.
TCaptionStrokes CaptionEffect(const TButtonFace& face, bool richLook);

// The pieces, in the order the look uses them.
void DrawFace(TKRBitmap& image, const TButtonFace& face, bool enabledOutline, bool pressed);
void DrawGlyphTransparent(TKRBitmap& image, const TButtonFace& face, bool enabledImage);
void DrawRichBorder(TKRBitmap& image, const TButtonFace& face);
void FillGlyphBackground(TKRBitmap& glyph);
void DrawPlainFrame(TKRBitmap& image, const TButtonFace& face);
void DrawPlainGlyph(TKRBitmap& image, const TButtonFace& face);

// Where the caption's text cell starts, and where the glyph goes (right and bottom exclusive).
TPoint CaptionOrigin(const TButtonFace& face);
TRect GlyphDestination(const TButtonFace& face, int glyphWidth, int glyphHeight);

// The part of the glyph picture that is drawn: the left or right square of a double-width
// glyph by `enabledImage`, else the whole picture.
TRect GlyphSource(const TKRBitmap& glyph, bool enabledImage);

}  // namespace kv
