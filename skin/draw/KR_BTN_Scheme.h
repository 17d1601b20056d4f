#pragma once
// The push button's colour schemes: three colours per TColorTexture from which the 16-step face
// ramp is built, the scheme's selection colour, and the choice of a scheme for a background.
// Pure functions; GUI thread only where system colours are resolved.

#include "skin/draw/KR_TYPE.h"

#include <array>

namespace kv {

using TColorRamp = std::array<TColor, 16>;  // entry 0 lightest, entry 15 darkest

struct TButtonScheme {
    TColor Light;
    TColor Middle;
    TColor Dark;       // also the caption's shadow colour
    TColor Selection;  // the focused rim's colour for ksDefault
};

const TButtonScheme& ButtonScheme(TColorTexture scheme);

// Light to Middle over entries 0..7 and Middle to Dark over 8..15 (both 7 and 8 are Middle);
// when Dark is the very same value as Middle, one blend from Light to Middle over all 16.
TColorRamp BuildColorRamp(TColor light, TColor middle, TColor dark);

// The scheme that matches a background colour, compared as the raw value (system colours are
// not resolved and get ctDefault); the one light-blue-grey background is told apart by the
// desktop's highlight colour. A low-colour screen always gets ctNone.
TColorTexture TextureForColor(TColor color, int colorDepth);

}  // namespace kv
