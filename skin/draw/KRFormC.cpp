#include "skin/draw/KRFormC.h"

#include "skin/draw/KRFormCArt.h"

#include <array>

namespace kv {

namespace {

constexpr int kEnd = 45;  // columns of each rich end piece

void Blit(TKRBitmap& image, const TCaptionPicture& picture, int firstColumn, int columns, int atX) {
    for (int c = 0; c < columns; ++c)
        for (int y = 0; y < kCaptionRows; ++y)
            SetPixel(image, atX + c, y, picture.At(firstColumn + c, y));
}

// Both ends, the fills between them and the joint at column p, drawn last so that it lies over
// the right end where they meet.
void ComposeRichBar(TKRBitmap& bar, int width, const TCaptionArt& art, const TCaptionPicture& joint,
                    int p) {
    for (int y = 0; y < kCaptionRows; ++y) {
        DrawLine(bar, kEnd - 1, y, p, y, art.LeftEnd.At(kEnd - 1, y));
        DrawLine(bar, p + joint.Columns - 1, y, width - kEnd, y, art.RightEnd.At(0, y));
    }
    Blit(bar, art.LeftEnd, 0, kEnd, 0);
    Blit(bar, art.RightEnd, 0, kEnd, width - kEnd);
    Blit(bar, joint, 0, joint.Columns, p);
}

void PaintRichBar(TKRBitmap& canvas, int width, const TCaptionArt& art,
                  const TCaptionPicture& joint, int p) {
    TKRBitmap bar(width, kCaptionRows);
    if (bar.IsNull()) {
        // Without the off-screen bar the same steps go straight to the canvas.
        ComposeRichBar(canvas, width, art, joint, p);
        return;
    }
    // A fresh bitmap starts black; on a very narrow bar the pieces may leave a gap.
    ComposeRichBar(bar, width, art, joint, p);
    for (int y = 0; y < bar.Height(); ++y)
        for (int x = 0; x < bar.Width(); ++x) bar.Put(x, y, To565(bar.At(x, y)));
    Blit(canvas, 0, 0, bar);
}

// Where the simple look's joint starts: one place for up to one button, then 23 columns further
// left for each further button.
int SlopeStart(int width, int buttonCount) {
    return width - (buttonCount < 2 ? 64 : 64 + 23 * (buttonCount - 1));
}

void PaintPlainCaption(TKRBitmap& canvas, int width, const TCaptionArt& art) {
    constexpr int kHalf = 16;
    for (int y = 0; y < kCaptionRows; ++y)
        DrawLine(canvas, kHalf - 1, y, width - kHalf, y, art.Plain.At(kHalf - 1, y));
    Blit(canvas, art.Plain, 0, kHalf, 0);
    Blit(canvas, art.Plain, kHalf, kHalf, width - kHalf);
}

// A stroke of the side continuations, end points included; a negative column counts from the
// right edge (-1 is the last column). `Bevel` picks the colour from the art's outer columns:
// 0..4 the left five, 5..9 the right five.
struct TSideStroke {
    int X1, Y1, X2, Y2;
    int Bevel;
};

constexpr std::array<TSideStroke, 12> kSideStrokes{{
    {1, 29, 1, 37, 1},
    {2, 29, 2, 37, 2},
    {3, 29, 3, 37, 3},
    {0, 29, 0, 37, 0},
    {4, 29, 4, 38, 4},
    {0, 38, 3, 38, 0},
    {-2, 29, -2, 37, 8},
    {-3, 29, -3, 37, 7},
    {-4, 29, -4, 37, 6},
    {-1, 28, -1, 37, 9},
    {-5, 38, -1, 38, 9},
    {-5, 29, -5, 37, 5},
}};

void PaintCaptionSides(TKRBitmap& canvas, int width, const TCaptionArt& art) {
    for (const TSideStroke& s : kSideStrokes) {
        const int x1 = s.X1 < 0 ? width + s.X1 : s.X1;
        const int x2 = s.X2 < 0 ? width + s.X2 : s.X2;
        const TColor color = s.Bevel < 5 ? art.LeftBevel[s.Bevel] : art.RightBevel[s.Bevel - 5];
        // One past the last pixel, since a line leaves its end point out.
        DrawLine(canvas, x1, s.Y1, x2 + (x2 > x1), s.Y2 + (s.Y2 > s.Y1), color);
    }
}

}  // namespace

void PaintCaptionBar(TKRBitmap& canvas, int width, std::uint8_t kind, bool inactive,
                     std::uint8_t buttonCount) {
    const TCaptionArt& art = CaptionArt(inactive);
    constexpr int kOrnamentStart = 140;
    switch (kind) {
    case 1: PaintRichBar(canvas, width, art, art.Slope, SlopeStart(width, buttonCount)); break;
    case 2: PaintRichBar(canvas, width, art, art.Emblem, width - kOrnamentStart); break;
    case 3: PaintRichBar(canvas, width, art, art.Points, width - kOrnamentStart); break;
    case 4: PaintRichBar(canvas, width, art, art.Lines, width - kOrnamentStart); break;
    default: PaintPlainCaption(canvas, width, art); return;
    }
    PaintCaptionSides(canvas, width, art);
}

}  // namespace kv
