#include "app/win32/WinPlace.h"

namespace kv {
namespace {

constexpr int Gap = 16;
constexpr int Cascade = 48;

RECT Moved(const RECT& r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

bool Contains(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

}  // namespace

POINT KeptOnScreen(const RECT& place, const RECT& screen) {
    RECT kept = place;
    // Right and bottom first, so that top and left win where the window is larger than the screen.
    if (kept.right > screen.right) kept = Moved(kept, screen.right - kept.right, 0);
    if (kept.bottom > screen.bottom) kept = Moved(kept, 0, screen.bottom - kept.bottom);
    if (kept.left < screen.left) kept = Moved(kept, screen.left - kept.left, 0);
    if (kept.top < screen.top) kept = Moved(kept, 0, screen.top - kept.top);
    return {kept.left, kept.top};
}

POINT CentredPlace(SIZE size, const RECT& screen) {
    const int left = screen.left + (screen.right - screen.left - size.cx) / 2;
    const int top = screen.top + (screen.bottom - screen.top - size.cy) / 2;
    return KeptOnScreen({left, top, left + size.cx, top + size.cy}, screen);
}

POINT SecondCopyPlace(SIZE size, const RECT& screen) {
    const POINT at = CentredPlace(size, screen);
    const RECT first{at.x, at.y, at.x + size.cx, at.y + size.cy};
    const RECT beside = Moved(first, size.cx + Gap, 0);
    if (Contains(screen, beside)) return {beside.left, beside.top};
    return KeptOnScreen(Moved(first, Cascade, Cascade), screen);
}

}  // namespace kv
