/*
 * Draws a push button by passing one picture back and forth between the kit's pixel buffer and a
 * QImage. PaintButton has the kit paint all that lies beneath the caption, writes the letters with
 * Qt, then hands the pixels back so that the rim can go over them. The remaining functions build a
 * fresh face with FaceOf and leave the work on it to the kit.
 */
#include "skin/qt/KR_BTN_Paint.h"

namespace kv {

TButtonFace FaceOf(const TButtonLook& look) {
    TButtonFace face;
    static_cast<TButtonState&>(face) = look;
    face.HasCaption = !look.Caption.isEmpty();
    face.CaptionWidth = TextWidth(look.Font, look.Caption);
    // The height depends on the font alone, so an empty caption has the same height as a long one.
    face.CaptionHeight = TextHeight(look.Font, QStringLiteral("W"));
    if (!look.Glyph.isNull()) face.Glyph = ToKRBitmap(look.Glyph);
    return face;
}

QImage PaintButton(TButtonLook& look, bool richLook) {
    TButtonFace face = FaceOf(look);
    TKRBitmap picture = PaintButtonUnderCaption(face, richLook);
    if (picture.IsNull()) return NewBitmap24(look.Width, look.Height);
    // The kit repainted the face's own copy of the glyph; without this the change would be lost
    // with `face`.
    if (!richLook && !look.Glyph.isNull()) look.Glyph = ToQImage(face.Glyph);
    QImage image = ToQImage(picture);
    const TPoint at = CaptionOrigin(face);
    const TCaptionStrokes strokes = CaptionEffect(face, richLook);
    for (int i = 0; i < strokes.Count; ++i) {
        const TCaptionCopy& copy = strokes.Copies[i];
        TextOut(image, at.X + copy.Dx, at.Y + copy.Dy, look.Caption, look.Font, copy.Color);
    }
    if (richLook && look.Enabled) {
        // `picture` still lacks the letters, so it is taken anew from the image before the rim is
        // added.
        picture = ToKRBitmap(image);
        PaintButtonOverCaption(picture, face, richLook);
        image = ToQImage(picture);
    }
    return image;
}

void DrawFace(QImage& image, const TButtonLook& look, bool enabledOutline, bool pressed) {
    TKRBitmap picture = ToKRBitmap(image);
    DrawFace(picture, FaceOf(look), enabledOutline, pressed);
    CopyToQImage(picture, image);
}

QPoint CaptionOrigin(const TButtonLook& look) {
    const TPoint at = CaptionOrigin(FaceOf(look));
    return {at.X, at.Y};
}

TRect GlyphDestination(const TButtonLook& look, int glyphWidth, int glyphHeight) {
    return GlyphDestination(FaceOf(look), glyphWidth, glyphHeight);
}

}  // namespace kv
