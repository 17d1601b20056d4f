#pragma once
// KR_SBTNC: the pictures of the caption buttons and the routine that draws them.
//
// Every colour scheme has twenty square pictures, one per role (close, help, maximize, minimize,
// restore) and state (normal, hot, pressed, disabled): 19 x 19 in the plain scheme `ctNone`,
// 21 x 21 in the seven skinned sets. A picture is opaque and stored column by column: element
// x*N + y is pixel (x, y), a TColor 0x00BBGGRR. The pictures are built once, on first use.
//
// Threading: GUI thread (the first use builds shared tables without a lock).

#include "skin/draw/KR_GDI.h"

#include <cstdint>
#include <vector>

namespace kv {

enum TSysBtnState : std::uint8_t { sbsNormal = 1, sbsHot = 2, sbsPressed = 3, sbsDisabled = 4 };

// The picture a caption button shows: disabled whenever its own flag is off, else pressed while
// the left button it went down with is held (also with the pointer moved off), else hot while
// the pointer is over it, else normal.
constexpr TSysBtnState SysBtnState(bool enabled, bool pressed, bool hot) {
    if (!enabled) return sbsDisabled;
    if (pressed) return sbsPressed;
    return hot ? sbsHot : sbsNormal;
}

struct TGlyphPicture {
    int Size = 0;
    std::vector<TColor> Pixels;

    TColor At(int x, int y) const { return Pixels[static_cast<std::size_t>(x * Size + y)]; }
};

// The picture for a scheme, state and role; nullptr for keys outside the tables (`dNone`
// included). `ctDefault` and `ctW2K` share the first skinned set.
const TGlyphPicture* SysGlyphPicture(TColorTexture textureColor, TSysBtnState state,
                                     TDesignation designation);

// Draws that picture at the canvas origin; nothing for keys outside the tables.
void PaintSysGlyph(TKRBitmap& canvas, TColorTexture textureColor, TSysBtnState state,
                   TDesignation designation);

// Writes an n x n picture to canvas pixels (0..n-1, 0..n-1); what lies beyond the canvas is cut.
void DrawGlyphPicture(TKRBitmap& canvas, const TColor* picture, int n);

}  // namespace kv
