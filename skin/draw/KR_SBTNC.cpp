/*
 * Maps a colour scheme, button state and role to one stored picture and copies it onto a canvas.
 * PaintSysGlyph passes its key to SysGlyphPicture, which chooses a set by scheme and one element
 * by role and state, then hands the pixels to DrawGlyphPicture. A key outside the tables ends as
 * nullptr and paints nothing.
 */
#include "skin/draw/KR_SBTNC.h"

#include "skin/draw/KR_SBTNCSets.h"

#include <algorithm>

namespace kv {

namespace {

// Position of a role's group of four within a set.
int RoleGroup(TDesignation designation) {
    switch (designation) {
    case dClose: return 0;
    case dHelp: return 1;
    case dMaximize: return 2;
    case dMinimize: return 3;
    case dRestore: return 4;
    default: return -1;
    }
}

// The set that serves a scheme; nullptr for values outside the enumeration.
const std::vector<TGlyphPicture>* SchemeSet(TColorTexture textureColor) {
    switch (textureColor) {
    case ctNone: return &PlainGlyphSet();
    case ctW2K: return &SkinnedGlyphSet(1);
    case ctDefault:
    case ctTeal:
    case ctOlive:
    case ctBlue:
    case ctXP:
    case ctSilver:
    // The enumerator's value is the set number, so it must stay within 1..7; SkinnedGlyphSet
    // clamps anything else to an end set.
    case ctGreen: return &SkinnedGlyphSet(static_cast<int>(textureColor));
    default: return nullptr;
    }
}

}  // namespace

const TGlyphPicture* SysGlyphPicture(TColorTexture textureColor, TSysBtnState state,
                                     TDesignation designation) {
    const std::vector<TGlyphPicture>* set = SchemeSet(textureColor);
    const int group = RoleGroup(designation);
    if (!set || group < 0 || state < sbsNormal || state > sbsDisabled) return nullptr;
    // States count from 1, hence the - 1: restore disabled is 4 * 4 + 4 - 1 = 19, the last of
    // twenty.
    return &(*set)[static_cast<std::size_t>(group * kSysGlyphStates + state - 1)];
}

void PaintSysGlyph(TKRBitmap& canvas, TColorTexture textureColor, TSysBtnState state,
                   TDesignation designation) {
    const TGlyphPicture* picture = SysGlyphPicture(textureColor, state, designation);
    if (picture) DrawGlyphPicture(canvas, picture->Pixels.data(), picture->Size);
}

void DrawGlyphPicture(TKRBitmap& canvas, const TColor* picture, int n) {
    if (!picture) return;
    const int w = std::min(n, canvas.Width());
    const int h = std::min(n, canvas.Height());
    // The column step is n, not h, so a canvas shorter than the picture loses rows without skewing
    // the columns.
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) canvas.Put(x, y, ColorToRGB(picture[x * n + y]));
}

}  // namespace kv
