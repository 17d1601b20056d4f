// The window's rounded shape kept as row cuts is the polygon the look was designed as, filled the
// way the system fills a polygon region, for narrow and wide windows alike.
#include "skin/qt/KRFormShape.h"
#include "skin/draw/KRFormShape.h"

#include <QPolygon>
#include <QRegion>

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(RoundedShape, RowCutsFillTheDesignedPolygon) {
    for (const int w : {12, 90, 383}) {
        SCOPED_TRACE(w);
        const int h = 12;
        const QRegion designed(QPolygon({{0, 5}, {1, 3}, {2, 2}, {3, 1}, {5, 0}, {w - 5, 0},
                                         {w - 3, 1}, {w - 2, 2}, {w - 1, 3}, {w, 6}, {w, h},
                                         {0, h}}),
                               Qt::WindingFill);
        EXPECT_EQ(RoundedWindowRegion(w, h), designed);
        for (int y = -1; y <= h; ++y)
            for (int x = -1; x <= w; ++x)
                ASSERT_EQ(InRoundedWindow(w, h, x, y), designed.contains(QPoint(x, y)))
                    << "(" << x << ", " << y << ")";
    }
}

}  // namespace
}  // namespace kv
