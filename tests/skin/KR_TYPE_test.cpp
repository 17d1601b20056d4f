// The kit's shared vocabulary: system colours follow the palette, the depth threshold.
#include "skin/qt/KR_TYPE.h"

#include "KR_TestPalette.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(SystemColours, ResolveThroughTheApplicationPalette) {
    test::TClassicPalette classic;
    EXPECT_EQ(ColorToRGB(clBtnFace), 0xC0C0C0u);
    EXPECT_EQ(ColorToRGB(clBtnShadow), 0x808080u);
    EXPECT_EQ(ColorToRGB(cl3DLight), 0xDFDFDFu);
    EXPECT_EQ(ColorToRGB(clMenu), 0xC0C0C0u);
    EXPECT_EQ(ColorToRGB(clHighlight), 0x800000u);  // blue lies in the high byte
    EXPECT_EQ(ColorToRGB(clSystemColor | 200), 0u);
    EXPECT_EQ(ColorToRGB(0x123456), 0x123456u);

    QPalette p = QApplication::palette();
    p.setColor(QPalette::Button, QColor(0x10, 0x20, 0x30));
    QApplication::setPalette(p);
    EXPECT_EQ(ColorToRGB(clBtnFace), 0x302010u) << "a changed desktop palette is followed";
}

TEST(ScreenColorDepth, SixteenBitsIsTheFirstHighColourDepth) {
    EXPECT_FALSE(IsHighColor(0));
    EXPECT_FALSE(IsHighColor(15));
    EXPECT_TRUE(IsHighColor(16));
    EXPECT_TRUE(IsHighColor(32));

    const int read = ScreenColorDepth();
    EXPECT_EQ(read, 32) << "the offscreen screen reports 32 bits";
    SetScreenColorDepthForTest(8);
    ReadScreenColorDepth();
    EXPECT_EQ(ScreenColorDepth(), 8) << "the depth is read once and then kept";
    SetScreenColorDepthForTest(read);
}

}  // namespace
}  // namespace kv
