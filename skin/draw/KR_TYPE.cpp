/*
 * Resolves system colours through one function pointer shared by all callers; it starts out null,
 * so a front end installs its source before colours are first resolved.
 */
#include "skin/draw/KR_TYPE.h"

namespace kv {

namespace {

constexpr int kSysColorCount = 31;

TSysColorSource gSysColorSource = nullptr;

}  // namespace

void SetSysColorSource(TSysColorSource source) { gSysColorSource = source; }

TColor GetSysColor(int index) {
    if (index < 0 || index >= kSysColorCount || !gSysColorSource) return 0;
    return gSysColorSource(index);
}

TColor ColorToRGB(TColor color) {
    return IsSystemColor(color) ? GetSysColor(static_cast<int>(color & 0xFF)) : color;
}

}  // namespace kv
