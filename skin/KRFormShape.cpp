/*
 * Turns a width and height into a twelve-point polygon region; the corner offsets are fixed,
 * whatever the size.
 */
#include "skin/KRFormShape.h"

#include <QPolygon>

namespace kv {

QRegion RoundedWindowRegion(int w, int h) {
    const QPolygon rounded({{0, 5}, {1, 3}, {2, 2}, {3, 1}, {5, 0}, {w - 5, 0}, {w - 3, 1},
                            {w - 2, 2}, {w - 1, 3}, {w, 6}, {w, h}, {0, h}});
    return QRegion(rounded, Qt::WindingFill);
}

}  // namespace kv
