#pragma once
// The picture sets behind KR_SBTNC, each twenty pictures in the order role (close, help,
// maximize, minimize, restore) then state (normal, hot, pressed, disabled).

#include "skin/draw/KR_SBTNC.h"

namespace kv {

constexpr int kSysGlyphRoles = 5;
constexpr int kSysGlyphStates = 4;
constexpr int kSkinnedSetCount = 7;

// The 19 x 19 plain set, parsed from its letter maps.
const std::vector<TGlyphPicture>& PlainGlyphSet();

// Skinned set 1..7 (21 x 21), painted from the shared class map and the set's colours.
const std::vector<TGlyphPicture>& SkinnedGlyphSet(int set);

}  // namespace kv
