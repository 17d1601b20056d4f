// The caption pictures. Beyond the fill colours, the edge and ornament positions and their
// colours, which are fixed, the art is drawn here by rule: the rich ends get rounded top corners
// that follow the window's shape (white outside, outlined along the curve) and a bevel towards the frame, the joints a
// one-pixel diagonal edge between the blue band and the light area.
#include "skin/draw/KRFormCArt.h"

#include "skin/draw/KRFormShape.h"
#include "skin/draw/KR_GDI.h"

#include <functional>
#include <optional>

namespace kv {

namespace {

constexpr int kEndColumns = 45;
constexpr int kSlopeColumns = 46;
constexpr int kOrnamentColumns = 50;
constexpr int kPlainColumns = 32;

struct TFillRow {
    TColor ActiveBlue, ActiveLight, InactiveBlue, InactiveLight;
};

constexpr TFillRow kFill[kCaptionRows] = {
    {RGB(83,82,149), RGB(120,126,154), RGB(139,157,199), RGB(123,135,145)},  // 0
    {RGB(77,154,206), RGB(183,181,197), RGB(181,201,218), RGB(180,183,188)},  // 1
    {RGB(67,149,204), RGB(253,253,253), RGB(184,203,219), RGB(227,229,232)},  // 2
    {RGB(72,132,190), RGB(213,220,226), RGB(171,197,218), RGB(206,209,213)},  // 3
    {RGB(77,123,183), RGB(192,196,208), RGB(164,190,216), RGB(194,195,202)},  // 4
    {RGB(80,118,179), RGB(183,181,197), RGB(162,187,215), RGB(180,183,188)},  // 5
    {RGB(81,116,176), RGB(176,175,197), RGB(161,185,214), RGB(180,183,188)},  // 6
    {RGB(82,114,174), RGB(182,181,200), RGB(162,184,213), RGB(180,183,191)},  // 7
    {RGB(81,113,174), RGB(180,186,202), RGB(162,183,213), RGB(186,190,193)},  // 8
    {RGB(82,114,174), RGB(186,189,206), RGB(162,183,213), RGB(186,190,193)},  // 9
    {RGB(82,114,174), RGB(187,191,202), RGB(162,183,213), RGB(186,190,193)},  // 10
    {RGB(82,114,174), RGB(187,191,202), RGB(163,184,213), RGB(186,190,193)},  // 11
    {RGB(82,114,174), RGB(184,196,209), RGB(163,184,213), RGB(186,190,196)},  // 12
    {RGB(82,114,174), RGB(192,196,208), RGB(163,184,213), RGB(186,190,196)},  // 13
    {RGB(81,115,175), RGB(189,201,211), RGB(163,185,214), RGB(194,195,202)},  // 14
    {RGB(80,117,177), RGB(204,208,216), RGB(163,185,214), RGB(194,195,202)},  // 15
    {RGB(82,117,177), RGB(204,208,216), RGB(162,187,215), RGB(194,195,202)},  // 16
    {RGB(81,119,179), RGB(209,212,220), RGB(164,188,215), RGB(200,202,208)},  // 17
    {RGB(81,121,180), RGB(215,219,225), RGB(165,189,216), RGB(200,202,208)},  // 18
    {RGB(80,122,181), RGB(213,217,224), RGB(165,191,216), RGB(206,209,213)},  // 19
    {RGB(80,123,183), RGB(229,232,236), RGB(166,193,217), RGB(214,217,219)},  // 20
    {RGB(78,127,186), RGB(234,236,239), RGB(166,193,217), RGB(213,216,221)},  // 21
    {RGB(78,127,186), RGB(235,235,238), RGB(167,194,218), RGB(220,223,227)},  // 22
    {RGB(76,130,188), RGB(247,248,249), RGB(167,194,218), RGB(220,223,227)},  // 23
    {RGB(78,127,186), RGB(244,246,247), RGB(166,193,217), RGB(227,229,232)},  // 24
    {RGB(77,126,185), RGB(253,253,253), RGB(166,193,217), RGB(227,229,232)},  // 25
    {RGB(80,122,181), RGB(253,253,253), RGB(164,188,215), RGB(227,229,232)},  // 26
    {RGB(82,109,171), RGB(235,233,236), RGB(162,181,212), RGB(206,207,214)},  // 27
    {RGB(83,82,149), RGB(192,196,208), RGB(139,157,199), RGB(186,190,196)},  // 28
};

// Colours of one state that the fill table does not hold.
struct TArtColors {
    TColor LeftOutline, RightOutline, Edge;
    TColor OrnamentLight, OrnamentMiddle, OrnamentDark;
    std::array<TColor, 5> LeftBevel, RightBevel;
    // The plain look: outer line, line under the face, face, bottom line.
    TColor PlainOuter, PlainInner, PlainFace, PlainBottom;
};

const TArtColors kActiveColors{
    RGB(83, 82, 149), RGB(118, 125, 152), RGB(120, 129, 157),
    RGB(124, 184, 226), RGB(67, 149, 204), RGB(89, 62, 136),
    {RGB(83, 82, 149), RGB(85, 99, 162), RGB(84, 109, 171), RGB(82, 117, 177), RGB(83, 82, 149)},
    {RGB(192, 196, 208), RGB(253, 253, 253), RGB(235, 235, 238), RGB(229, 232, 236),
     RGB(118, 125, 152)},
    clBlack, clGray, clNavy, clBlack};

const TArtColors kInactiveColors{
    RGB(139, 157, 199), RGB(123, 136, 144), RGB(126, 139, 146),
    RGB(217, 224, 230), RGB(184, 203, 219), RGB(123, 139, 188),
    {RGB(139, 157, 199), RGB(164, 176, 210), RGB(165, 181, 212), RGB(162, 187, 215),
     RGB(139, 157, 199)},
    {RGB(186, 190, 196), RGB(220, 223, 227), RGB(206, 207, 214), RGB(200, 202, 208),
     RGB(123, 136, 144)},
    clGray, clBlack, clGray, clGray};

using TPixelRule = std::function<TColor(int x, int y)>;

TCaptionPicture Paint(int columns, const TPixelRule& rule) {
    TCaptionPicture picture{columns, {}};
    picture.Pixels.reserve(static_cast<std::size_t>(columns * kCaptionRows));
    for (int x = 0; x < columns; ++x)
        for (int y = 0; y < kCaptionRows; ++y) picture.Pixels.push_back(rule(x, y));
    return picture;
}

TColor Blue(bool inactive, int y) { return inactive ? kFill[y].InactiveBlue : kFill[y].ActiveBlue; }
TColor Light(bool inactive, int y) {
    return inactive ? kFill[y].InactiveLight : kFill[y].ActiveLight;
}

// The two ends side by side make a window as wide as both; its rounded shape decides, pixel by
// pixel, what lies outside a corner (white: the window's region cuts it away), what lies on its
// curve (the outline: a pixel of the window next to one outside it) and what lies inside.
constexpr int kEndsWidth = 2 * kEndColumns;
constexpr int kCornerColumns = 5;

bool InWindow(int x, int y) {
    return InRoundedWindow(kEndsWidth, kCaptionRows, x, y);
}

enum TCorner { cnOutside, cnCurve, cnInside };
TCorner CornerAt(int windowX, int y) {
    if (!InWindow(windowX, y)) return cnOutside;
    const bool inCorner = windowX < kCornerColumns || windowX >= kEndsWidth - kCornerColumns;
    const bool besideOutside =
        !InWindow(windowX - 1, y) || !InWindow(windowX + 1, y) || !InWindow(windowX, y - 1);
    return inCorner && besideOutside ? cnCurve : cnInside;
}

TCaptionPicture PaintLeftEnd(bool inactive, const TArtColors& c) {
    return Paint(kEndColumns, [&](int x, int y) -> TColor {
        const TCorner corner = CornerAt(x, y);
        if (corner == cnOutside) return clWhite;
        if (y == kCaptionRows - 1 && x < 5) return c.LeftBevel[x];
        if (corner == cnCurve || x == 0 || y == 0 || y == kCaptionRows - 1) return c.LeftOutline;
        // The band darkens over its three outermost columns.
        if (x < 4) return BlendColor(Blue(inactive, y), c.LeftOutline, 16, (4 - x) * 5 / 2);
        return Blue(inactive, y);
    });
}

TCaptionPicture PaintRightEnd(bool inactive, const TArtColors& c) {
    return Paint(kEndColumns, [&](int x, int y) -> TColor {
        const int fromEdge = kEndColumns - 1 - x;
        const TCorner corner = CornerAt(kEndColumns + x, y);
        if (corner == cnOutside) return clWhite;
        if (y == kCaptionRows - 1 && fromEdge < 5) return c.RightBevel[4 - fromEdge];
        if (corner == cnCurve || fromEdge == 0) return c.RightOutline;
        return Light(inactive, y);
    });
}

// A joint: blue band left of the diagonal edge at column edgeAtRow0 - y, light area right of it.
TColor JointBase(bool inactive, const TArtColors& c, int edgeAtRow0, int x, int y) {
    const int edge = edgeAtRow0 - y;
    if (x < edge) return Blue(inactive, y);
    return x == edge ? c.Edge : Light(inactive, y);
}

// Four outlined strokes, rising towards the right, in columns 29..49 and rows 7..22.
std::optional<TColor> EmblemAt(bool inactive, const TArtColors& c, int x, int y) {
    constexpr int kFirstColumn = 31;
    constexpr int kPitch = 5;
    const int stroke = (x - kFirstColumn) / kPitch;
    const int within = (x - kFirstColumn) % kPitch;
    if (x < kFirstColumn || stroke > 3 || within > 2) return std::nullopt;
    const int top = 13 - 2 * stroke;
    const int bottom = 22 - stroke;
    if (y < top || y > bottom) return std::nullopt;
    const bool outline = within != 1 || y == top || y == bottom;
    return outline ? c.Edge : Blue(inactive, y);
}

TCaptionPicture PaintEmblem(bool inactive, const TArtColors& c) {
    return Paint(kOrnamentColumns, [&](int x, int y) {
        return EmblemAt(inactive, c, x, y).value_or(JointBase(inactive, c, 28, x, y));
    });
}

TCaptionPicture PaintPoints(bool inactive, const TArtColors& c) {
    TCaptionPicture picture = Paint(kOrnamentColumns, [&](int x, int y) {
        return JointBase(inactive, c, 39, x, y);
    });
    for (int i = 0; i <= 6; ++i)
        for (int k = 0; k <= 2; ++k) {
            const int x = 18 - 3 * i + 5 * k;
            const int y = 5 + 3 * i;
            picture.Pixels[static_cast<std::size_t>(x * kCaptionRows + y)] = c.OrnamentLight;
            picture.Pixels[static_cast<std::size_t>((x + 1) * kCaptionRows + y + 1)] =
                c.OrnamentDark;
        }
    return picture;
}

TCaptionPicture PaintLines(bool inactive, const TArtColors& c) {
    const TColor groove[3] = {c.OrnamentLight, c.OrnamentMiddle, c.OrnamentDark};
    return Paint(kOrnamentColumns, [&](int x, int y) {
        if (y >= 6 && y <= 22)
            for (int first : {22 - y, 29 - y})
                if (x >= first && x < first + 3) return groove[x - first];
        return JointBase(inactive, c, 35, x, y);
    });
}

// The plain look laid out over the picture's own width of 32, rule by rule as the look is
// described; later rules do not overlap earlier ones.
TColor PlainAt(const TArtColors& c, int x, int y) {
    constexpr int W = kPlainColumns;
    if (y == 0 || x == 0 || x == W - 1) return c.PlainOuter;
    if (y == 1 || x == 1) return clWhite;
    if (y == 2 || x == 2 || x == 3 || x == W - 3 || x == W - 2) return clSilver;
    if (y == 3) return c.PlainInner;
    if (y <= 24) {
        if (x == 4) return c.PlainInner;
        return x == W - 4 ? clWhite : c.PlainFace;
    }
    if (y == 25) return clWhite;
    if (y <= 27) return clSilver;
    return x == W - 4 ? clWhite : c.PlainBottom;
}

TCaptionArt PaintArt(bool inactive) {
    const TArtColors& c = inactive ? kInactiveColors : kActiveColors;
    return {PaintLeftEnd(inactive, c),
            PaintRightEnd(inactive, c),
            Paint(kSlopeColumns, [&](int x, int y) { return JointBase(inactive, c, 28, x, y); }),
            PaintEmblem(inactive, c),
            PaintPoints(inactive, c),
            PaintLines(inactive, c),
            Paint(kPlainColumns, [&](int x, int y) { return PlainAt(c, x, y); }),
            c.LeftBevel,
            c.RightBevel};
}

}  // namespace

const TCaptionArt& CaptionArt(bool inactive) {
    static const TCaptionArt active = PaintArt(false);
    static const TCaptionArt inactiveArt = PaintArt(true);
    return inactive ? inactiveArt : active;
}

}  // namespace kv
