#include "app/ui/WindowPlace.h"

namespace kv {

namespace {

constexpr int kGap = 16;
constexpr int kCascade = 48;

}  // namespace

QPoint KeptOnScreen(const QRect& place, const QRect& screen) {
    QRect kept = place;
    // Right and bottom first, so that top and left win where the window is larger than the screen.
    if (kept.right() > screen.right()) kept.moveRight(screen.right());
    if (kept.bottom() > screen.bottom()) kept.moveBottom(screen.bottom());
    if (kept.left() < screen.left()) kept.moveLeft(screen.left());
    if (kept.top() < screen.top()) kept.moveTop(screen.top());
    return kept.topLeft();
}

QPoint CentredPlace(const QSize& size, const QRect& screen) {
    QRect place(QPoint(0, 0), size);
    place.moveCenter(screen.center());
    return KeptOnScreen(place, screen);
}

QPoint SecondInstancePlace(const QSize& size, const QRect& screen) {
    const QRect first(CentredPlace(size, screen), size);
    const QRect beside = first.translated(size.width() + kGap, 0);
    if (screen.contains(beside)) return beside.topLeft();
    return KeptOnScreen(first.translated(kCascade, kCascade), screen);
}

}  // namespace kv
