// The pictures of the main window's own widgets, without a toolkit: the edges' colours where a
// swapped or shifted edge would show, the bar's length at the telling shares, the labels' text
// boxes and the tree's node pictures.
#include "app/draw/BevelPicture.h"
#include "app/draw/FileEditPlace.h"
#include "app/draw/LabelTexts.h"
#include "app/draw/PercentBarPicture.h"
#include "app/draw/TreePictures.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kv {
namespace {

// Each test either paints a picture into a TKRBitmap and reads single pixels back, or asks for a
// text or rectangle and compares the whole value. Light, Dark and Face are three different greys,
// so one pixel tells which part of a picture it belongs to; Colors hands the first two to the
// bevel code. Rectangles run left, top, right, bottom, with the last two exclusive. Cases of one
// kind sit in a table walked by a loop, where SCOPED_TRACE names the failing row. The tests share
// constants only, so they may run in any order.
constexpr TColor Light = RGB(255, 255, 255);
constexpr TColor Dark = RGB(160, 160, 160);
constexpr TColor Face = RGB(240, 240, 240);
constexpr TBevelColors Colors{.Light = Light, .Dark = Dark};

TEST(BevelPicture, EachEdgeHasItsColourAndTheCornersGoToTheSecond) {
    struct TCase {
        const char* Name;
        bool Raised;
        TColor TopLeft, BottomRight;
    };
    const TCase cases[] = {
        {.Name = "Raised", .Raised = true, .TopLeft = Light, .BottomRight = Dark},
        {.Name = "Lowered", .Raised = false, .TopLeft = Dark, .BottomRight = Light},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TKRBitmap image(10, 6);
        image.Fill(Face);
        // The box covers columns 2 to 7 and rows 1 to 4, which leaves Face on every side of it in
        // the 10 x 6 image. An edge drawn one pixel too far therefore lands on a pixel that must
        // still be Face.
        DrawBevel(image, {2, 1, 8, 5}, Colors, c.Raised);
        EXPECT_EQ(image.At(2, 1), c.TopLeft);
        EXPECT_EQ(image.At(4, 1), c.TopLeft) << "top";
        EXPECT_EQ(image.At(2, 3), c.TopLeft) << "left";
        EXPECT_EQ(image.At(4, 4), c.BottomRight) << "bottom";
        EXPECT_EQ(image.At(7, 3), c.BottomRight) << "right";
        // Pixel (7, 1) lies on both the top row and the right column, and (2, 4) on both the left
        // column and the bottom row. They pin which edge wins where two colours meet.
        EXPECT_EQ(image.At(7, 1), c.BottomRight) << "top-right corner";
        EXPECT_EQ(image.At(2, 4), c.BottomRight) << "bottom-left corner";
        EXPECT_EQ(image.At(4, 3), Face) << "inside untouched";
        EXPECT_EQ(image.At(8, 3), Face) << "right is exclusive";
        EXPECT_EQ(image.At(4, 5), Face) << "bottom is exclusive";
    }
}

TEST(BevelPicture, PanelIsLoweredOutsideRaisedInsideAndFaceWithin) {
    const TKRBitmap panel = PaintBevelPanel(20, 12, Colors, Face);
    // The size is asserted because the reads below use fixed coordinates. The outer ring is
    // columns 0 and 19 with rows 0 and 11, the inner one columns 1 and 18 with rows 1 and 10.
    ASSERT_EQ(panel.Width(), 20);
    ASSERT_EQ(panel.Height(), 12);
    EXPECT_EQ(panel.At(5, 0), Dark);
    EXPECT_EQ(panel.At(5, 11), Light);
    EXPECT_EQ(panel.At(5, 1), Light);
    EXPECT_EQ(panel.At(18, 5), Dark);
    EXPECT_EQ(panel.At(5, 5), Face);
}

TEST(PercentBar, ShareDoneIsRoundedDownAndCappedAtTheMaximum) {
    struct TCase {
        const char* Name;
        std::uint32_t Maximum, Position;
        int Percent;
    };
    // 255 of 256 is 99.6 percent and must give 99, so 100 appears only when all is done. A maximum
    // of 0 gives 0 instead of a division by zero. In the last row a product kept in 32 bits would
    // wrap and give 0 instead of 99.
    const TCase cases[] = {
        {.Name = "Start", .Maximum = 256, .Position = 0, .Percent = 0},
        {.Name = "Half", .Maximum = 256, .Position = 128, .Percent = 50},
        {.Name = "LastBlock", .Maximum = 256, .Position = 255, .Percent = 99},
        {.Name = "Done", .Maximum = 256, .Position = 256, .Percent = 100},
        {.Name = "PastTheMaximum", .Maximum = 256, .Position = 300, .Percent = 100},
        {.Name = "NoMaximum", .Maximum = 0, .Position = 5, .Percent = 0},
        {.Name = "NoOverflow", .Maximum = 0xFFFFFFFF, .Position = 0xFFFFFFFE, .Percent = 99},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PercentDone(c.Maximum, c.Position), c.Percent);
    }
}

// A 102 x 26 bar has 100 pixels inside: the bar ends at pixel Percent (its raised right edge),
// the next pixel is the face again.
TEST(PercentBar, BarLengthFollowsThePercentage) {
    struct TCase {
        const char* Name;
        int Percent;
        // The share after capping, so 130 becomes 100. It is also the column of the bar's right
        // edge, since the frame takes column 0.
        int Done;
    };
    const TCase cases[] = {
        {.Name = "Nothing", .Percent = 0, .Done = 0},
        {.Name = "Half", .Percent = 50, .Done = 50},
        {.Name = "All", .Percent = 100, .Done = 100},
        {.Name = "PastAll", .Percent = 130, .Done = 100},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPercentBarLook look{.Width = 102, .Height = 26, .Percent = c.Percent,
                                   .Bevel = Colors, .Face = Face, .Bar = clRed, .Text = clBlack};
        const TKRBitmap bar = PaintPercentBar(look);
        EXPECT_EQ(bar.At(0, 0), Dark) << "lowered frame";
        EXPECT_EQ(bar.At(101, 25), Light) << "lowered frame";
        // With nothing done, column c.Done would be the frame's own dark left edge, and the check
        // of the bar's right edge would prove nothing.
        if (c.Done > 0) {
            EXPECT_EQ(bar.At(1, 1), Light) << "raised bar";
            // The middle of the bar, clear of its raised edges: column 26 for 50 percent, 51 for
            // 100.
            EXPECT_EQ(bar.At(c.Done / 2 + 1, 12), clRed);
            EXPECT_EQ(bar.At(c.Done, 12), Dark) << "bar's right edge";
        }
        // A full bar leaves no face to look at: column 101 is already the light right edge of the
        // frame.
        if (c.Done < 100) {
            EXPECT_EQ(bar.At(c.Done + 1, 12), Face);
        }
        const TTextDraw text = PercentBarText(look);
        EXPECT_EQ(text.Text, std::to_string(c.Done) + "%");
        // The text box is the whole inside of the frame whatever the bar's length, so the figure
        // stays in place while the bar grows.
        EXPECT_EQ(text.Box, (TRect{1, 1, 101, 25}));
        EXPECT_EQ(text.Place, tpCentre);
    }
}

TEST(LabelTexts, RaisedLabelDrawsItsLightCopyOnePixelDownRightThenTheText) {
    const auto texts = RaisedLabelTexts(40, 15, "0.00", Light, clBlack);
    // Both boxes are 39 x 14, one pixel less each way than the 40 x 15 label, which leaves room
    // for the shift. The light copy comes first so that the text covers it.
    EXPECT_EQ(texts[0], (TTextDraw{"0.00", Light, {1, 1, 40, 15}, tpTopLeft}));
    EXPECT_EQ(texts[1], (TTextDraw{"0.00", clBlack, {0, 0, 39, 14}, tpTopLeft}));
}

TEST(LabelTexts, RaisedLabelKeepsTheEdgeItIsAnchoredBy) {
    // The place is one pixel larger each way than the 30 x 14 text, for the light copy. Anchored
    // left, 216 + 31 gives 247; anchored right, 247 is the exclusive right edge and 247 - 41 gives
    // 206.
    EXPECT_EQ(RaisedLabelPlace(216, 356, 30, 14, false), (TRect{216, 356, 247, 371}));
    EXPECT_EQ(RaisedLabelPlace(247, 356, 40, 14, true), (TRect{206, 356, 247, 371}));
}

TEST(LabelTexts, BlinkLabelShowsNothingWhileHiddenAndNoticeIsCentred) {
    EXPECT_EQ(BlinkLabelText(282, 16, "Запись", clRed, true),
              (TTextDraw{"Запись", clRed, {0, 0, 282, 16}, tpCentre}));
    EXPECT_TRUE(BlinkLabelText(282, 16, "Запись", clRed, false).Text.empty());
    EXPECT_EQ(NoticeText(340, 30, "a\nb", clBlack), (TTextDraw{"a\nb", clBlack, {0, 0, 340, 30}, tpCentre}));
}

TEST(TreePictures, NodesHaveTheirInksOnATransparentGround) {
    struct TCase {
        const char* Name;
        int Index;
        int X, Y;
        TColor Color;
    };
    // Each pair of similar nodes is read at the same pixel, so only the right ink tells 17 from
    // 18, or 21 from 22. The unknown index is read where picture 0 has ink, so falling back to
    // that picture would fail.
    const TCase cases[] = {
        {.Name = "ConsoleScreen", .Index = 0, .X = 6, .Y = 6, .Color = RGB(200, 230, 255)},
        {.Name = "ClosedFolder", .Index = 17, .X = 6, .Y = 9, .Color = RGB(240, 200, 80)},
        {.Name = "OpenFolder", .Index = 18, .X = 6, .Y = 9, .Color = RGB(255, 230, 140)},
        {.Name = "DeviceLamp", .Index = 21, .X = 5, .Y = 6, .Color = RGB(60, 160, 60)},
        {.Name = "ChosenDeviceLamp", .Index = 22, .X = 5, .Y = 6, .Color = RGB(255, 255, 120)},
        {.Name = "UnknownIndex", .Index = 5, .X = 6, .Y = 6, .Color = TreeImageTransparent},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TKRBitmap image = PaintTreeImage(c.Index);
        ASSERT_EQ(image.Width(), TreeImageSide);
        ASSERT_EQ(image.Height(), TreeImageSide);
        EXPECT_EQ(image.At(c.X, c.Y), c.Color);
        EXPECT_EQ(image.At(0, 0), TreeImageTransparent);
        EXPECT_EQ(image.At(15, 15), TreeImageTransparent);
    }
}

TEST(FileEditPlace, ButtonSitsTwoPixelsInsideTheRightOfTheFrame) {
    // Right is 342 - 2 and bottom 22 - 2, so the button is 17 wide and 18 high.
    EXPECT_EQ(FileEditButtonPlace(342, 22), (TRect{323, 2, 340, 20}));
}

}  // namespace
}  // namespace kv
