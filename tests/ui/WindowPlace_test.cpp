// Where the window goes: its caption always on the screen, a second instance's window apart from
// the first.
#include "app/ui/WindowPlace.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

const QSize kWindow(383, 541);

struct TPlaceCase {
    const char* Name;
    QRect Screen;
    QPoint Centred;
    QPoint Second;
};

TEST(WindowPlace, CaptionStaysOnTheScreenAndASecondWindowStandsApart) {
    const TPlaceCase cases[] = {
        // Room for two side by side: the second to the right of the first.
        {.Name = "wide", .Screen = {0, 0, 1920, 1040}, .Centred = {768, 249}, .Second = {1167, 249}},
        // A second screen to the right of the first, a panel at its top.
        {.Name = "right", .Screen = {1920, 40, 1280, 984}, .Centred = {2368, 261}, .Second = {2767, 261}},
        // No room beside: down and right, kept on the screen.
        {.Name = "small", .Screen = {0, 0, 800, 600}, .Centred = {208, 29}, .Second = {256, 59}},
        // Lower than the window (150 % scaling on 768 rows, a top panel): the caption stays at the
        // top of the available area, the bottom goes past the screen.
        {.Name = "short", .Screen = {0, 32, 910, 480}, .Centred = {263, 32}, .Second = {311, 32}},
        // Narrower and lower than the window: the top-left corner stays on the screen.
        {.Name = "tiny", .Screen = {10, 20, 300, 400}, .Centred = {10, 20}, .Second = {10, 20}},
    };
    for (const TPlaceCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(CentredPlace(kWindow, c.Screen), c.Centred);
        EXPECT_EQ(SecondInstancePlace(kWindow, c.Screen), c.Second);
        const QRect caption(CentredPlace(kWindow, c.Screen), QSize(kWindow.width(), 29));
        EXPECT_TRUE(c.Screen.contains(caption.topLeft()));
    }
}

TEST(WindowPlace, AWindowOffTheScreenComesBack) {
    const QRect screen(0, 0, 1024, 768);
    EXPECT_EQ(KeptOnScreen(QRect(QPoint(300, -200), kWindow), screen), QPoint(300, 0));
    EXPECT_EQ(KeptOnScreen(QRect(QPoint(900, 500), kWindow), screen), QPoint(641, 227));
    EXPECT_EQ(KeptOnScreen(QRect(QPoint(-50, 100), kWindow), screen), QPoint(0, 100));
}

}  // namespace
}  // namespace kv
