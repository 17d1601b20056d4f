/*
 * Draws lines, rectangles and rounded outlines into an in-memory bitmap and does the colour
 * arithmetic they need. The drawing routines drop pixels outside the bitmap, so callers may pass
 * coordinates beyond its edges. They resolve system colours through ColorToRGB before storing
 * them, while Blit copies stored pixels unchanged. Lines and blends both round through MulDiv, so
 * a change there shifts pixels as well as shades.
 */
#include "skin/draw/KR_GDI.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kv {

// Computes a * b / c with a 64-bit product and rounds halves away from zero: 5 * 1 / 2 gives 3 and
// -5 * 1 / 2 gives -3. The -1 for a zero divisor or an overflow cannot be told from a true result
// of -1.
int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    std::int64_t quotient = product / c;
    const std::int64_t remainder = product % c;
    // The direction comes from the operands, because a truncated quotient of 0 has lost its sign:
    // -1 * 1 / 2 must become -1.
    if (2 * std::llabs(remainder) >= std::llabs(c)) quotient += ((product < 0) != (c < 0)) ? -1 : 1;
    if (quotient > std::numeric_limits<int>::max() || quotient < std::numeric_limits<int>::min())
        return -1;
    return static_cast<int>(quotient);
}

namespace {

std::uint8_t BlendChannel(std::uint8_t from, std::uint8_t to, int steps, int position) {
    // Dividing by steps - 1 makes the last position land exactly on `to`: with 16 steps, position
    // 3 between 0 and 50 gives 10.
    return static_cast<std::uint8_t>(from + MulDiv(position, to - from, steps - 1));
}

}  // namespace

TColor BlendColor(TColor from, TColor to, int steps, int position) {
    from = ColorToRGB(from);
    to = ColorToRGB(to);
    // The system routine would answer -1 for a zero divisor and shift the colour by one.
    if (steps < 2) return from;
    position = std::clamp(position, 0, steps - 1);
    return RGB(BlendChannel(GetRValue(from), GetRValue(to), steps, position),
               BlendChannel(GetGValue(from), GetGValue(to), steps, position),
               BlendChannel(GetBValue(from), GetBValue(to), steps, position));
}

// One bad dimension sets both to 0. The pixel count reads FWidth and FHeight, so the class must
// declare them ahead of FPixels.
TKRBitmap::TKRBitmap(int width, int height)
    : FWidth(width > 0 && height > 0 ? width : 0),
      FHeight(width > 0 && height > 0 ? height : 0),
      FPixels(static_cast<std::size_t>(FWidth) * FHeight, 0) {}

void TKRBitmap::Fill(TColor color) { std::fill(FPixels.begin(), FPixels.end(), ColorToRGB(color)); }

TColor GetPixel(const TKRBitmap& image, int x, int y) {
    // This marker has bits above the 24 of an RGB colour, so it differs from a stored pixel that
    // went through ColorToRGB.
    if (!image.Valid(x, y)) return 0xFFFFFFFF;
    return image.At(x, y);
}

void SetPixel(TKRBitmap& image, int x, int y, TColor color) {
    if (image.Valid(x, y)) image.Put(x, y, ColorToRGB(color));
}

// Steps along the longer axis and leaves out the end point, so equal points paint nothing. From
// (0, 0) to (4, 2) the rows are 0, 1, 1, 2.
void DrawLine(TKRBitmap& image, int x1, int y1, int x2, int y2, TColor color) {
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    const TColor rgb = ColorToRGB(color);
    for (int i = 0; i < steps; ++i) {
        const int x = x1 + MulDiv(i, dx, steps);
        const int y = y1 + MulDiv(i, dy, steps);
        if (image.Valid(x, y)) image.Put(x, y, rgb);
    }
}

void FillRect(TKRBitmap& image, const TRect& r, TColor color) {
    const TColor rgb = ColorToRGB(color);
    // Right and bottom are exclusive. A rectangle wholly outside ends up with crossed limits and
    // the loops do not run.
    const int left = std::max(r.Left, 0);
    const int right = std::min(r.Right, image.Width());
    const int top = std::max(r.Top, 0);
    const int bottom = std::min(r.Bottom, image.Height());
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) image.Put(x, y, rgb);
}

void FrameRect(TKRBitmap& image, const TRect& r, TColor color) {
    // Without this test a rectangle of no width would still get its left column painted.
    if (r.IsEmpty()) return;
    FillRect(image, {r.Left, r.Top, r.Right, r.Top + 1}, color);
    FillRect(image, {r.Left, r.Bottom - 1, r.Right, r.Bottom}, color);
    FillRect(image, {r.Left, r.Top, r.Left + 1, r.Bottom}, color);
    FillRect(image, {r.Right - 1, r.Top, r.Right, r.Bottom}, color);
}

namespace {

// The top-left quarter of a corner ellipse as offsets from the corner, without the straight
// edges' pixels: a walk from the first pixel of the top edge to the first of the left edge that
// at each step takes the neighbour (left, diagonal or down) whose centre lies nearest the
// ellipse through the corner box's outer pixel centres.
template <typename Visit>
void WalkCornerArc(int ellipseWidth, int ellipseHeight, Visit visit) {
    // Centre and radius in pixel centres: a size of 6 covers 0 to 5, so both are 2.5. A size of 1
    // gives 0, which miss would divide by.
    const double cx = (ellipseWidth - 1) / 2.0;
    const double cy = (ellipseHeight - 1) / 2.0;
    if (cx <= 0 || cy <= 0) return;
    const auto miss = [&](int x, int y) {
        const double u = (x - cx) / cx;
        const double v = (y - cy) / cy;
        return std::abs(std::sqrt(u * u + v * v) - 1.0);
    };
    // For a 6 x 6 ellipse the walk starts at (3, 0), visits (2, 0), (1, 1) and (0, 2), and stops
    // on reaching (0, 3). Both ends belong to the straight edges.
    int x = ellipseWidth / 2;
    int y = 0;
    for (;;) {
        // In column 0 the one move left is down; elsewhere the three neighbours compete.
        int nx = x;
        int ny = y + 1;
        if (x > 0) {
            nx = x - 1;
            ny = miss(x - 1, y + 1) < miss(x - 1, y) ? y + 1 : y;
            if (miss(x, y + 1) < miss(nx, ny)) {
                nx = x;
                ny = y + 1;
            }
        }
        x = nx;
        y = ny;
        if (x == 0 && y >= ellipseHeight / 2) return;
        visit(x, y);
    }
}

}  // namespace

void RoundRectOutline(TKRBitmap& image, const TRect& r, int ellipseWidth, int ellipseHeight,
                      TColor color) {
    if (r.IsEmpty()) return;
    // Capping the ellipse at the rectangle's size keeps 2 * ax within the width and 2 * ay within
    // the height, so the edge spans cannot turn negative.
    const int ew = std::min(ellipseWidth, r.Width());
    const int eh = std::min(ellipseHeight, r.Height());
    const int last_x = r.Right - 1;
    const int last_y = r.Bottom - 1;
    // Straight edges between the corners; the arcs below close the gaps.
    const int ax = ew / 2;
    const int ay = eh / 2;
    FillRect(image, {r.Left + ax, r.Top, r.Right - ax, r.Top + 1}, color);
    FillRect(image, {r.Left + ax, last_y, r.Right - ax, r.Bottom}, color);
    FillRect(image, {r.Left, r.Top + ay, r.Left + 1, r.Bottom - ay}, color);
    FillRect(image, {last_x, r.Top + ay, r.Right, r.Bottom - ay}, color);
    // One quarter is walked and mirrored into the four corners, which keeps the outline
    // symmetrical.
    WalkCornerArc(ew, eh, [&](int dx, int dy) {
        SetPixel(image, r.Left + dx, r.Top + dy, color);
        SetPixel(image, last_x - dx, r.Top + dy, color);
        SetPixel(image, r.Left + dx, last_y - dy, color);
        SetPixel(image, last_x - dx, last_y - dy, color);
    });
}

namespace {

std::uint8_t Widen(int bits, int width) {
    // Repeats the top bits in the freed low ones so that full intensity stays full: 5-bit 31 gives
    // 248 | 7 = 255, and 16 gives 128 | 4 = 132.
    return static_cast<std::uint8_t>(bits << (8 - width) | bits >> (2 * width - 8));
}

}  // namespace

TColor To565(TColor color) {
    color = ColorToRGB(color);
    return RGB(Widen(GetRValue(color) >> 3, 5), Widen(GetGValue(color) >> 2, 6),
               Widen(GetBValue(color) >> 3, 5));
}

// An opaque copy without a transparent colour; x and y may be negative, as the test is made for
// each target pixel.
void Blit(TKRBitmap& target, int x, int y, const TKRBitmap& source) {
    for (int j = 0; j < source.Height(); ++j)
        for (int i = 0; i < source.Width(); ++i)
            if (target.Valid(x + i, y + j)) target.Put(x + i, y + j, source.At(i, j));
}

}  // namespace kv
