/*
 * Paints a form into a new bitmap in layers, each over the one before: background, frame lines,
 * caption bar. PaintFrame asks PaintTexture for a tiled background and falls back to the flat
 * colour when that reports false. The frame then comes from a table of lines whose ends are stored
 * as offsets from the form's edges, so one table serves each form size.
 */
#include "skin/draw/KRFormPicture.h"

#include "skin/draw/KRFormC.h"
#include "skin/draw/KR_TEXTURE.h"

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

// Order matters, as later lines overwrite earlier ones: the light line along B - 3 loses its
// pixels at x = 2, 3 and R - 2 to the middle-shade verticals. A line running up to T - 1 paints
// row T last.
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

TPoint Resolve(const TFramePoint& p, const int edges[4]) {
    return {edges[p.X] + p.Dx, edges[p.Y] + p.Dy};
}

// The pattern repeats from the window's top-left corner.
bool PaintTexture(TKRBitmap& canvas, const TFormLook& look) {
    if (!look.HighColor || look.Texture == itNone) return false;
    TTextureMap map;
    LoadTextureMap(look.Texture, map);
    const TKRBitmap tile = TextureTile(map, look.Color);
    // An empty tile would make the remainders below divide by zero; false makes PaintFrame fill
    // with the plain colour.
    if (tile.IsNull()) return false;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            canvas.Put(x, y, tile.At(x % tile.Width(), y % tile.Height()));
    return true;
}

void PaintFrame(TKRBitmap& canvas, const TFormLook& look) {
    TFrameColors colors{clGray, clWhite, clSilver};
    if (look.Active)
        colors = look.Rich ? TFrameColors{RGB(99, 101, 123), RGB(254, 254, 254), RGB(173, 166, 189)}
                           : TFrameColors{clBlack, clWhite, clSilver};
    if (!PaintTexture(canvas, look)) canvas.Fill(look.Color);

    // Must stay in TFrameEdge order, since Resolve uses the enumerator as index. With a Width of
    // 300, {feR, -3} gives 299 - 3 = 296.
    const int edges[4] = {0, kCaptionHeight, look.Width - 1, look.Height - 1};
    const TColor shades[3] = {colors.Dark, colors.Light, colors.Middle};
    for (const TFrameLine& line : kFrameLines) {
        const TPoint from = Resolve(line.From, edges);
        const TPoint to = Resolve(line.To, edges);
        DrawLine(canvas, from.X, from.Y, to.X, to.Y, shades[line.Shade]);
    }
}

}  // namespace

TKRBitmap PaintFormPicture(const TFormLook& look) {
    TKRBitmap canvas(look.Width, look.Height);
    // A width or height of zero or less yields an empty bitmap, which is returned unpainted.
    if (canvas.IsNull()) return canvas;
    PaintFrame(canvas, look);
    PaintCaptionBar(canvas, look.Width, look.KindCaption, !look.Active, look.VisibleButtons);
    return canvas;
}

}  // namespace kv
