#include "skin/qt/KRFormShape.h"

#include "skin/draw/KRFormShape.h"

namespace kv {

// One band per cut row, then the rest in one piece.
QRegion RoundedWindowRegion(int w, int h) {
    QRegion region;
    int y = 0;
    for (; y < h && (RoundedRowLeftCut(y) || RoundedRowRightCut(y)); ++y)
        region += QRect(RoundedRowLeftCut(y), y, w - RoundedRowLeftCut(y) - RoundedRowRightCut(y), 1);
    if (y < h) region += QRect(0, y, w, h - y);
    return region;
}

}  // namespace kv
