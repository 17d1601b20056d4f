// The rich look's slab: outline, shaded face and the rim around it.
#include "skin/draw/KR_BTN_Paint.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

constexpr TColor kOutlineEnabled = 0x323232;
constexpr TColor kOutlineDisabled = 0x727272;
constexpr TColor kFixedSelection = 0xBF4C4C;

// The clamp lets callers step past either end of the ramp and stay on its last colour.
TColor Ramp(const TButtonFace& look, int i) {
    return look.FaceColors[static_cast<std::size_t>(std::clamp(i, 0, 15))];
}

// Positions run from 0 (from) to 15 (to), so 6 means 6/15, or 40 percent, of the way.
TColor Bl(TColor from, TColor to, int position) { return BlendColor(from, to, 16, position); }

// The face F = (L, T, Rt, B), all inclusive. Its rows pass through the ramp in steps of s rows,
// so that a tall face still spends its shading within the ramp; a pressed face runs the same
// shading bottom to top.
void DrawFaceGradient(TKRBitmap& image, const TButtonFace& look, const TRect& f, bool pressed,
                      TColor outline) {
    const int L = f.Left, T = f.Top, Rt = f.Right, B = f.Bottom;
    const int n = B - T;
    const int k = std::min(n + 3, 12);
    // k is 3 when n is 0, and the test avoids that zero divisor. A button 23 high has face rows 2
    // to 20, so n = 18, k = 12 and s = 2, and the 15 inner rows use ramp entries 3 to 10.
    const int s = k == 3 ? 1 : std::max(1, static_cast<int>(std::lround(double(n) / (k - 3))));
    const TColor top = Ramp(look, pressed ? k + 3 : 0);
    const TColor second = Ramp(look, pressed ? k + 2 : 1);
    const TColor bottom = Ramp(look, pressed ? 0 : k + 3);
    const TColor second_bottom = Ramp(look, pressed ? 1 : k + 2);
    // DrawLine leaves out its end point: lines to Rt + 1 reach column Rt, while the top and bottom
    // rows stop at Rt - 1. The face's four corner pixels therefore keep the outline that DrawFace
    // drew before.
    DrawLine(image, L + 1, T, Rt, T, top);
    DrawLine(image, L, T + 1, Rt + 1, T + 1, second);
    DrawLine(image, L, T + 1, L, B - 1, second);
    DrawLine(image, L + 1, B, Rt, B, bottom);
    DrawLine(image, L, B - 1, Rt + 1, B - 1, second_bottom);
    DrawLine(image, Rt, T + 2, Rt, B - 1, second_bottom);

    int i = 3;
    int t = 0;
    for (int row = 0; row <= (B - 2) - (T + 2); ++row) {
        if (++t == s) {
            ++i;
            t = 0;
        }
        const int y = pressed ? B - 2 - row : T + 2 + row;
        DrawLine(image, L + 1, y, Rt, y, Ramp(look, i));
    }

    // The two pixels beside each corner move 3/15 of the way to the outline colour, which softens
    // the curve. This reads back painted pixels, so it has to follow the gradient.
    const int corners[8][2] = {{L + 1, T}, {L, T + 1}, {Rt - 1, T}, {Rt, T + 1},
                               {L, B - 1}, {L + 1, B}, {Rt, B - 1}, {Rt - 1, B}};
    for (const auto& [x, y] : corners)
        if (image.Valid(x, y)) SetPixel(image, x, y, Bl(GetPixel(image, x, y), outline, 3));
}

struct TRimColors {
    TColor h, l, o, m, t, r;
};

// Without focus g equals the parent colour and the rim comes from the ends of the ramp; with focus
// it comes from the selection colour. A focused button whose SelectColor equals ColorParent also
// takes the first branch, though d still follows the focus. Pressing swaps the sources of h and l,
// which turns the light around.
TRimColors RimColors(const TButtonFace& look) {
    const TColor d = !look.Focused ? 0x404040 : look.SelectColor == clRed ? 0x000080 : 0x800000;
    const TColor g = look.Focused ? look.SelectColor : look.ColorParent;
    // Red is used as it is; other selection colours are replaced by the fixed one here, but still
    // tint the white mix below through g.
    const TColor a = g == clRed ? clRed : kFixedSelection;
    const TColor cp = look.ColorParent;
    TRimColors c{};
    if (g == look.ColorParent) {
        if (look.Down) {
            c.h = Bl(Ramp(look, 15), g, 6);
            c.l = Bl(Ramp(look, 0), g, 4);
            c.o = Bl(cp, c.h, 5);
            c.m = Bl(cp, c.h, 8);
        } else {
            c.h = Bl(Ramp(look, 0), g, 4);
            c.l = Bl(Ramp(look, 15), g, 6);
            c.o = Bl(cp, c.l, 5);
            c.m = Bl(cp, c.l, 8);
        }
    } else {
        c.h = look.Down ? a : Bl(clWhite, g, 4);
        c.l = look.Down ? Bl(clWhite, g, 4) : a;
        c.o = Bl(cp, a, 4);
        c.m = Bl(cp, a, 7);
    }
    c.t = look.Down ? Bl(Ramp(look, 7), d, 6) : Bl(c.h, d, 4);
    c.r = look.Down ? Bl(c.l, d, 4) : Bl(Ramp(look, 7), d, 6);
    return c;
}

}  // namespace

void DrawFace(TKRBitmap& image, const TButtonFace& look, bool enabledOutline, bool pressed) {
    const TColor outline = enabledOutline ? kOutlineEnabled : kOutlineDisabled;
    const int w = look.Width, h = look.Height;
    // Pixels outside the rounded outline keep this parent colour. At 75 x 23 the outline spans 1
    // to 73 by 1 to 21 and the face 2 to 72 by 2 to 20, leaving the outermost ring to
    // DrawRichBorder.
    FillRect(image, {0, 0, w, h}, look.ColorParent);
    RoundRectOutline(image, {1, 1, w - 1, h - 1}, 6, 6, outline);
    DrawFaceGradient(image, look, {2, 2, w - 3, h - 3}, pressed, outline);
}

void DrawRichBorder(TKRBitmap& image, const TButtonFace& look) {
    const int Rt = look.Width - 1, B = look.Height - 1;
    const TRimColors c = RimColors(look);
    const auto px = [&](int x, int y, TColor color) { SetPixel(image, x, y, color); };

    px(1, 1, c.h);
    px(1, B - 1, c.h);
    DrawLine(image, 2, 0, Rt - 1, 0, c.h);
    DrawLine(image, 0, 2, 0, B - 1, c.h);

    px(2, 1, c.t);
    px(1, 2, c.t);
    px(Rt - 2, 1, c.t);
    px(1, B - 2, c.t);

    px(Rt - 1, 1, c.l);
    px(Rt - 1, B - 1, c.l);
    DrawLine(image, 2, B, Rt - 1, B, c.l);
    DrawLine(image, Rt, 2, Rt, B - 1, c.l);

    px(Rt - 1, B - 2, c.r);
    px(Rt - 2, B - 1, c.r);
    px(2, B - 1, c.r);
    px(Rt - 1, 2, c.r);

    // These pixels replace some set above, so they must come last: on a button that is up, (Rt -
    // 1, 1) changes from c.l to c.o.
    if (look.Down) {
        px(Rt - 2, 0, c.o);
        px(Rt - 3, 0, c.m);
        px(1, B - 1, c.o);
        px(0, B - 2, c.m);
        px(2, 0, c.m);
        px(0, 2, c.m);
    } else {
        px(2, B, c.o);
        px(3, B, c.m);
        px(Rt - 1, 1, c.o);
        px(Rt, 2, c.m);
        px(Rt - 2, B, c.m);
        px(Rt, B - 2, c.m);
    }
}

}  // namespace kv
