// The tree's node pictures as the Qt tree shows them: the picture's transparent colour is
// the pixmap's transparency, every other pixel is opaque and keeps its colour.
#include "app/ui/TreeImages.h"

#include <gtest/gtest.h>

#include <QImage>

namespace kv {
namespace {

TEST(TreeImages, TransparentColourBecomesTransparency) {
    const QImage folder = TreeImage(17).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(folder.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(folder.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(folder.pixel(10, 2)), 0) << "beside the folder's tab";
    EXPECT_EQ(folder.pixel(1, 4), qRgb(128, 96, 0)) << "edge";
    EXPECT_EQ(folder.pixel(6, 9), qRgb(240, 200, 80)) << "face";
}

}  // namespace
}  // namespace kv
