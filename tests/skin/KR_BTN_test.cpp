// TKRButton as a widget, offscreen: construction, setters, parent colour, pressing by mouse and
// keys, toggle groups, focus, and the plain look of a low-colour screen.
#include "skin/qt/KR_BTN.h"

#include "KR_TestPalette.h"

#include <QFocusEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kv {
namespace {

// Members are destroyed in reverse order, so FParent goes before FClassic and takes the buttons
// from Make() with it while the classic palette object still exists. Tests therefore hold plain
// pointers to those buttons and do not delete them, except where deletion is the point.
class Button : public testing::Test {
protected:
    test::TClassicPalette FClassic;
    std::unique_ptr<QWidget> FParent = std::make_unique<QWidget>();
    int FClicks = 0;

    // The button belongs to FParent. Its handler counts into FClicks, so a test that installs its
    // own OnClick must count for itself.
    TKRButton* Make(TBtnUpDownStyle style = bNormal, int group = 0) {
        auto* b = new TKRButton(FParent.get());
        b->SetStyle(style);
        b->SetGroupIndex(group);
        b->OnClick = [this] { ++FClicks; };
        return b;
    }
};

// Forces the screen depth for the life of a test.
class TForcedDepth {
public:
    // FSaved is initialised before the body runs, so it holds the depth from before the override
    // and the destructor can put it back.
    explicit TForcedDepth(int depth) : FSaved(ScreenColorDepth()) { SetScreenColorDepthForTest(depth); }
    ~TForcedDepth() { SetScreenColorDepthForTest(FSaved); }

private:
    int FSaved;
};

TEST_F(Button, CreatedInCodeOnAHighColourScreen) {
    TKRButton b;
    EXPECT_EQ(b.size(), QSize(75, 23));
    EXPECT_EQ(b.ColorTexture(), ctDefault);
    EXPECT_EQ(b.FaceColors()[0], 0xDFDFDFu);
    EXPECT_EQ(b.FaceColors()[9], 0xB7B7B7u);
    EXPECT_EQ(b.FaceColors()[15], 0x808080u);
    EXPECT_EQ(b.SelectColor(), 0xBF4C4Cu);
    EXPECT_EQ(b.ShadowColor(), 0x808080u);
    EXPECT_EQ(b.ColorParent(), clBtnFace);
    EXPECT_EQ(b.Alignment(), taCenter);
    EXPECT_TRUE(b.Caption().isEmpty());
    EXPECT_FALSE(b.TabStop());
}

TEST_F(Button, LowColourScreenClearsTheRampOnEveryScheme) {
    // The depth has to be forced before the button is constructed, because the colours are checked
    // straight after construction.
    TForcedDepth depth(8);
    TKRButton b;
    EXPECT_EQ(b.ShadowColor(), clBtnShadow);
    for (TColor c : b.FaceColors()) EXPECT_EQ(c, 0u);
    b.SetColorTexture(ctSilver);
    EXPECT_EQ(b.ColorTexture(), ctSilver);
    // Choosing a real scheme is remembered in ColorTexture(), yet the ramp stays zero and the
    // shadow stays the system colour while the depth is low.
    EXPECT_EQ(b.FaceColors()[0], 0u);
    EXPECT_EQ(b.ShadowColor(), clBtnShadow);
}

TEST_F(Button, SelectionColourFollowsSelectKindNotTheScheme) {
    TKRButton b;
    b.SetColorTexture(ctSilver);
    EXPECT_EQ(b.SelectColor(), 0xBF4C4Cu) << "a scheme change alone keeps it";
    // Passing through ksRed makes the later return to ksDefault a real change. That return picks
    // the default selection colour of the scheme in force at that moment, silver, and the
    // following switch to teal leaves it alone.
    b.SetSelectKind(ksRed);
    EXPECT_EQ(b.SelectColor(), clRed);
    b.SetSelectKind(ksDefault);
    EXPECT_EQ(b.SelectColor(), 0xBDA6ADu);
    b.SetColorTexture(ctTeal);
    EXPECT_EQ(b.SelectColor(), 0xBDA6ADu);
    EXPECT_EQ(b.ShadowColor(), 0xA8A86Eu);
}

TEST_F(Button, ParentColourChoosesTheScheme) {
    // The parent publishes its colour as a dynamic property named "Color", holding a TColor as an
    // unsigned integer.
    FParent->setProperty("Color", QVariant::fromValue<uint>(0xD8E9EC));
    TKRButton* b = Make();
    b->SetParentColor(true);
    EXPECT_EQ(b->ColorParent(), 0xD8E9ECu);
    EXPECT_EQ(b->ColorTexture(), ctXP);

    // A colour passed in the call wins over the parent's property, which still holds 0xD8E9EC
    // here.
    b->CMParentColorChanged(0xCACAA8);
    EXPECT_EQ(b->ColorTexture(), ctTeal);
    EXPECT_EQ(b->ColorParent(), 0xCACAA8u);

    FParent->setProperty("Color", QVariant::fromValue<uint>(clBtnFace));
    // Without a colour in the call the button reads the parent's property again.
    b->CMParentColorChanged(std::nullopt);
    EXPECT_EQ(b->ColorTexture(), ctDefault) << "system colours are not resolved for the choice";
    EXPECT_EQ(b->ColorParent(), clBtnFace);

    QPalette p = QApplication::palette();
    p.setColor(QPalette::Highlight, QColor(0x93, 0xA0, 0x70));
    QApplication::setPalette(p);
    // The same background gave ctXP above. Only the highlight has changed since then, so the
    // choice must be made afresh from the palette on each notification.
    b->CMParentColorChanged(0xD8E9EC);
    EXPECT_EQ(b->ColorTexture(), ctOlive);

    b->SetParentColor(false);
    b->CMParentColorChanged(0xC8DEC8);
    EXPECT_EQ(b->ColorTexture(), ctOlive) << "ignored while not following the parent";

    QWidget bare;
    // The button is declared after its parent and so destroyed first. In the other order the
    // parent's destructor would try to delete a child that lives on the stack.
    TKRButton orphan(&bare);
    orphan.SetParentColor(true);
    EXPECT_EQ(orphan.ColorParent(), clBtnFace) << "a parent without a colour leaves it";
    orphan.CMParentColorChanged(std::nullopt);
    EXPECT_EQ(orphan.ColorTexture(), ctDefault);
}

TEST_F(Button, ParentColourOnALowColourScreenIsAlwaysThePlainScheme) {
    // 15 is the highest depth that still counts as low, as 16 already yields a scheme. With more
    // colours this background would choose ctTeal.
    TForcedDepth depth(15);
    FParent->setProperty("Color", QVariant::fromValue<uint>(0xCACAA8));
    TKRButton* b = Make();
    b->SetParentColor(true);
    EXPECT_EQ(b->ColorTexture(), ctNone);
}

TEST_F(Button, ToggleInAGroupReleasesEveryOtherDownButtonOfTheParent) {
    // The two groups differ on purpose: a press in group 1 also releases the button of group 2, so
    // the number matters only as zero or not zero.
    TKRButton* a = Make(bToggle, 2);
    TKRButton* b = Make(bToggle, 1);
    TKRButton* plain = Make(bNormal);
    TKRButton* ungrouped = Make(bToggle, 0);
    a->SetDown(true);
    plain->SetDown(true);

    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(b->Down());
    EXPECT_FALSE(a->Down());
    EXPECT_FALSE(plain->Down()) << "a normal button that is down goes up too";

    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_FALSE(b->Down()) << "pressing again releases it";
    EXPECT_FALSE(a->Down());

    b->SetDown(true);
    QTest::mouseClick(ungrouped, Qt::LeftButton);
    EXPECT_TRUE(ungrouped->Down());
    EXPECT_TRUE(b->Down()) << "a toggle without a group releases nobody";
    // Three mouse clicks were made, and the one that released the toggle counts like the others.
    // The SetDown() calls add nothing.
    EXPECT_EQ(FClicks, 3);
}

TEST_F(Button, MouseDownLooksPressedUntilReleasedAndOnlyTheLeftButtonClicks) {
    TKRButton* b = Make();
    // The fixed size keeps the sampled pixel on the face and the later release point, x = 200,
    // well outside the 75 pixel width.
    b->resize(75, 25);
    const QPoint inside(10, 10);

    QTest::mousePress(b, Qt::RightButton, {}, inside);
    EXPECT_TRUE(b->Down());
    // A pressed face shows the dark end of the ramp, entry 15, near its top edge.
    EXPECT_EQ(GetPixel(b->Render(), 30, 2), b->FaceColors()[15]) << "pressed face";
    QTest::mouseRelease(b, Qt::RightButton, {}, inside);
    EXPECT_FALSE(b->Down());
    EXPECT_EQ(FClicks, 0);

    QTest::mousePress(b, Qt::LeftButton, {}, inside);
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_FALSE(b->Down()) << "released outside: lifted, no click";
    EXPECT_EQ(FClicks, 0);

    QTest::mouseClick(b, Qt::LeftButton, {}, inside);
    EXPECT_EQ(FClicks, 1);
}

TEST_F(Button, SpaceAndEnterClickOnKeyDownWithoutModifiers) {
    TKRButton* b = Make();
    // Starts as true so that a false afterwards can only have been written by the handler.
    bool down_during_click = true;
    b->OnClick = [&] {
        ++FClicks;
        down_during_click = b->Down();
    };
    QTest::keyPress(b, Qt::Key_Space);
    EXPECT_EQ(FClicks, 1);
    EXPECT_FALSE(down_during_click) << "the click comes before the press";
    EXPECT_TRUE(b->Down());
    QTest::keyRelease(b, Qt::Key_Space);
    EXPECT_FALSE(b->Down());

    QTest::keyClick(b, Qt::Key_Return);
    // The keypad's Enter arrives with KeypadModifier set, so that flag must not count as a
    // modifier that blocks the click.
    QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(FClicks, 3);

    for (const auto modifier : {Qt::ControlModifier, Qt::ShiftModifier, Qt::AltModifier}) {
        QTest::keyPress(b, Qt::Key_Space, modifier);
        EXPECT_FALSE(b->Down());
        QTest::keyRelease(b, Qt::Key_Space, modifier);
    }
    QTest::keyClick(b, Qt::Key_A);
    EXPECT_EQ(FClicks, 3);
}

TEST_F(Button, SpaceOnAToggleFlipsItAfterTheClickHandler) {
    TKRButton* b = Make(bToggle);
    std::vector<bool> seen;
    b->OnClick = [&] { seen.push_back(b->Down()); };
    QTest::keyClick(b, Qt::Key_Space);
    QTest::keyClick(b, Qt::Key_Space);
    // Each handler call sees the state from before its own flip: up on the first press, which then
    // puts the button down, and down on the second, which lifts it again.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_FALSE(b->Down());
}

TEST_F(Button, AClickHandlerMayReplaceItselfOrDeleteTheButton) {
    TKRButton* b = Make();
    // The increment runs after the assignment has replaced the very handler that is executing, so
    // the button must keep the running handler alive for the length of the call. The first key
    // adds 1 and the second, through the new handler, adds 10.
    b->OnClick = [&] { b->OnClick = [&] { FClicks += 10; }; ++FClicks; };
    QTest::keyClick(b, Qt::Key_Space);
    QTest::keyClick(b, Qt::Key_Space);
    EXPECT_EQ(FClicks, 11);

    b->OnClick = [&] { delete b; };
    // Only a press is sent, since the release half of a keyClick would go to a widget that no
    // longer exists.
    QTest::keyPress(b, Qt::Key_Space);  // must not touch the deleted button
    EXPECT_TRUE(FParent->findChildren<TKRButton*>().isEmpty());
}

TEST_F(Button, FocusTurnsTheRimToTheSelectionColourAndDisablingDropsIt) {
    TKRButton* b = Make();
    b->resize(75, 25);
    QFocusEvent in(QEvent::FocusIn);
    // The event is sent directly because the parent is never shown, and a hidden widget does not
    // receive focus from the window system.
    QApplication::sendEvent(b, &in);
    EXPECT_TRUE(b->Focused());
    // Row 24 is the last row of a button 25 pixels high, where the rim runs.
    EXPECT_EQ(GetPixel(b->Render(), 40, 24), 0xBF4C4Cu);
    b->setEnabled(false);
    EXPECT_FALSE(b->Focused());
    EXPECT_EQ(GetPixel(b->Render(), 40, 24), 0xC0C0C0u) << "a disabled button has no rim";
}

TEST_F(Button, EightBitScreenDrawsThePlainLook) {
    TForcedDepth depth(8);
    TKRButton* b = Make();
    b->SetCaption("Выход");
    const QImage image = b->Render();
    // At the default height of 23 the bevel is symmetric: rows 1 and 21 are its outer lines, rows
    // 2 and 20 its inner ones. Light lies on top and dark at the bottom until a press swaps them.
    EXPECT_EQ(GetPixel(image, 10, 1), clWhite);
    EXPECT_EQ(GetPixel(image, 10, 21), clBlack);
    EXPECT_EQ(GetPixel(image, 10, 2), 0xDFDFDFu);
    EXPECT_EQ(GetPixel(image, 10, 20), 0x808080u);
    QTest::mousePress(b, Qt::LeftButton);
    EXPECT_EQ(GetPixel(b->Render(), 10, 1), clBlack) << "pressed bevel";
    QTest::mouseRelease(b, Qt::LeftButton);
}

}  // namespace
}  // namespace kv
