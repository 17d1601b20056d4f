// Caption-button pictures and the button's sizing, states and click.
#include "skin/qt/KR_GDI.h"
#include "skin/qt/KR_SBTN.h"
#include "skin/qt/KR_SBTNC.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

// Values are TColor, with red in the lowest byte, so 'R' is red and 'B' is blue. The default has
// bits above the three colour bytes, which no pixel read back can match, so an unknown letter in a
// row makes the comparison fail.
TColor PlainLetterColor(char letter) {
    switch (letter) {
    case '.': return 0xC0C0C0;
    case 'g': return 0x808080;
    case 'o': return 0xFFFFFF;
    case '#': return 0x000000;
    case 'm': return 0x000080;
    case 'R': return 0x0000FF;
    case 'n': return 0x800000;
    case 'B': return 0xFF0000;
    default: return 0x12345678;
    }
}

// The canvas starts magenta so that unpainted pixels stand out, and every call starts from the
// same fill, which lets whole images be compared with ==.
QImage Painted(TColorTexture scheme, TSysBtnState state, TDesignation role, int size) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    PaintSysGlyph(&image, scheme, state, role);
    return image;
}

TEST(PaintSysGlyph, PlainPicturesMatchTheirDrawings) {
    // Rows that tell the roles and states apart, as drawn in the pictures' letter maps.
    struct TRow {
        TDesignation Role;
        TSysBtnState State;
        int Y;
        // Must hold 19 letters, one for each column, since the check indexes it up to 18.
        const char* Letters;
    };
    // For example, row 5 of the normal close picture has white at column 0, black at 4, 0x000080
    // at 5 and 6, and grey at 18. Raised pictures have white on the left and grey on the right;
    // the pressed ones swap the two.
    const TRow rows[] = {
        {dClose, sbsNormal, 5, "o...#mm.....#mm...g"},   {dClose, sbsHot, 14, "o...RR.......#R...g"},
        {dClose, sbsPressed, 0, "ggggggggggggggggggo"},  {dClose, sbsDisabled, 14, "o...oo.......oo...g"},
        {dHelp, sbsHot, 4, "o......#BBBB......g"},       {dHelp, sbsNormal, 14, "o.......#n........g"},
        {dMaximize, sbsHot, 6, "o...#go.o.o.o.#g..g"},   {dMaximize, sbsPressed, 7, "g...#gg.g.g.g.#g..o"},
        {dMinimize, sbsNormal, 12, "o...#g#g#g#g##....g"}, {dMinimize, sbsDisabled, 16, "o....oooooooooo...g"},
        {dRestore, sbsHot, 9, "o..#g.o.o.o#go#g..g"},    {dRestore, sbsDisabled, 6, "o..ggggggggg..go..g"},
        {dRestore, sbsPressed, 18, "goooooooooooooooooo"},
    };
    for (const TRow& r : rows) {
        // The plain pictures are 19 pixels square, so this canvas fits them exactly.
        const QImage image = Painted(ctNone, r.State, r.Role, 19);
        for (int x = 0; x < 19; ++x)
            ASSERT_EQ(GetPixel(image, x, r.Y), PlainLetterColor(r.Letters[x]))
                << "role " << int(r.Role) << " state " << int(r.State) << " at " << x << "," << r.Y;
    }
}

TEST(PaintSysGlyph, SkinnedPicturesTakeTheirSetsColours) {
    // Samples: ring at the middle of row 0; face at column 17 of rows 2, 10, 18; the maximize
    // symbol's outline (5,5), fill (5,6) and light edge (4,6); the close face at column 17 of
    // rows 2 and 18 and its cross at (5,5).
    struct TSample {
        TColorTexture Scheme;
        TSysBtnState State;
        TDesignation Role;
        int X, Y;
        TColor Want;
    };
    // ctDefault and ctW2K must agree on their sample. Silver's maximize and restore are both
    // sampled on the ring because their colours differ, 0x8D726A against 0x907070, so a role
    // cannot simply borrow another's picture.
    const TSample samples[] = {
        {ctSilver, sbsNormal, dMaximize, 10, 0, 0x8D726A},
        {ctSilver, sbsNormal, dMaximize, 17, 2, 0xF7EDED},
        {ctSilver, sbsNormal, dMaximize, 17, 10, 0xD6CACA},
        {ctSilver, sbsNormal, dMaximize, 17, 18, 0xB69E9E},
        {ctSilver, sbsHot, dMaximize, 5, 5, 0x3C2C2C},
        {ctSilver, sbsHot, dMaximize, 5, 6, 0x8D6A72},
        {ctSilver, sbsHot, dMaximize, 4, 6, 0xF7F6F6},
        {ctSilver, sbsPressed, dClose, 17, 2, 0xB5E3F7},
        {ctSilver, sbsPressed, dClose, 17, 18, 0x99ACF7},
        {ctSilver, sbsNormal, dClose, 5, 5, 0xF5F5F7},
        {ctSilver, sbsNormal, dRestore, 10, 0, 0x907070},
        {ctDefault, sbsHot, dMaximize, 17, 10, 0xF68833},
        {ctW2K, sbsHot, dMaximize, 17, 10, 0xF68833},
        {ctTeal, sbsPressed, dMaximize, 17, 2, 0x87876B},
        {ctOlive, sbsNormal, dMaximize, 4, 6, 0x6E9D8D},
        {ctXP, sbsDisabled, dClose, 17, 18, 0xADA8A8},
        {ctGreen, sbsNormal, dMinimize, 5, 14, 0x088C08},
        {ctBlue, sbsDisabled, dHelp, 10, 20, 0x7B7B7B},
    };
    for (const TSample& s : samples)
        EXPECT_EQ(GetPixel(Painted(s.Scheme, s.State, s.Role, 21), s.X, s.Y), s.Want)
            << "scheme " << int(s.Scheme) << " state " << int(s.State) << " role " << int(s.Role)
            << " at " << s.X << "," << s.Y;

    // The disabled picture of a role is the same for the schemes compared here. The last check
    // guards against a false match, as the pictures would also be equal if state were ignored.
    for (TDesignation role : {dClose, dHelp, dMaximize, dMinimize, dRestore}) {
        const QImage disabled = Painted(ctDefault, sbsDisabled, role, 21);
        EXPECT_EQ(Painted(ctTeal, sbsDisabled, role, 21), disabled);
        EXPECT_EQ(Painted(ctGreen, sbsDisabled, role, 21), disabled);
        EXPECT_NE(Painted(ctDefault, sbsNormal, role, 21), disabled);
    }
}

TEST(PaintSysGlyph, KeysOutsideTheTablesDrawNothing) {
    // dNone paints nothing, so this is the bare magenta fill that the following results are
    // compared with.
    const QImage untouched = Painted(ctNone, sbsNormal, dNone, 21);
    EXPECT_EQ(Painted(ctSilver, sbsNormal, dNone, 21), untouched);
    EXPECT_EQ(Painted(static_cast<TColorTexture>(9), sbsNormal, dClose, 21), untouched);
    // States 0 and 5 probe just outside both ends of the four valid states, where an unchecked
    // table index would go wrong.
    EXPECT_EQ(Painted(ctSilver, static_cast<TSysBtnState>(0), dClose, 21), untouched);
    EXPECT_EQ(Painted(ctSilver, static_cast<TSysBtnState>(5), dClose, 21), untouched);
    EXPECT_EQ(Painted(ctSilver, sbsNormal, static_cast<TDesignation>(6), 21), untouched);
    // A missing canvas must simply return; there is nothing to compare, so reaching the next line
    // is the test.
    PaintSysGlyph(nullptr, ctSilver, sbsNormal, dClose);
    // A picture larger than the canvas is cut at its edge.
    const QImage cut = Painted(ctSilver, sbsNormal, dClose, 19);
    // Equal pixels at (18, 18) show that the 21 pixel picture was cut and not scaled, which would
    // have brought its outer ring to this corner.
    EXPECT_EQ(GetPixel(cut, 18, 18), GetPixel(Painted(ctSilver, sbsNormal, dClose, 21), 18, 18));
}

TEST(TKRSysBtn, SetLookSizesByScheme) {
    TKRSysBtn button;
    EXPECT_EQ(button.size(), QSize(21, 21));
    // The plain scheme uses 19 pixel pictures and the skinned ones 21, and the button takes the
    // size of its picture.
    EXPECT_TRUE(button.SetLook(dClose, ctNone));
    EXPECT_EQ(button.size(), QSize(19, 19));
    EXPECT_TRUE(button.SetLook(dClose, ctW2K));
    EXPECT_EQ(button.size(), QSize(21, 21));

    // The same look again changes nothing, not even a size changed meanwhile.
    button.resize(30, 30);
    // The result is still true although 30 x 30 is not the size of the scheme: it reports a
    // refused resize, and here none was tried.
    EXPECT_TRUE(button.SetLook(dClose, ctW2K));
    EXPECT_EQ(button.size(), QSize(30, 30));

    // Without a role nothing is resized.
    EXPECT_TRUE(button.SetLook(dNone, ctNone));
    EXPECT_EQ(button.size(), QSize(30, 30));

    // A button that cannot take the size says so, but keeps role and scheme.
    button.setMaximumSize(20, 20);
    // The maximum of 20 cannot hold a 21 pixel picture but does hold the 19 pixel one, which is
    // why the plain look succeeds below.
    EXPECT_FALSE(button.SetLook(dMinimize, ctSilver));
    EXPECT_EQ(button.Designation(), dMinimize);
    EXPECT_EQ(button.TextureColor(), ctSilver);
    EXPECT_TRUE(button.SetLook(dMinimize, ctNone));
}

// Drives the button as the window system would.
class SysBtnInput : public testing::Test {
protected:
    // Gives the button a role and a skinned scheme, so that it is 21 x 21 and has a picture for
    // each state. The handler also checks that the button passes itself as the sender.
    void SetUp() override {
        FButton.SetLook(dMinimize, ctSilver);
        FButton.OnClick = [this](QObject* sender) {
            EXPECT_EQ(sender, &FButton);
            ++FClicks;
        };
    }
    // sendEvent delivers before it returns, so a test can read the new state on the next line
    // without running an event loop.
    void Enter() {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&FButton, &event);
    }
    void Leave() {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(&FButton, &event);
    }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        // Follows Qt's convention: the list of held buttons includes the one being pressed, but no
        // longer includes the one being released.
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? button : Qt::NoButton;
        QMouseEvent event(type, at, FButton.mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(&FButton, &event);
    }
    // Images of different formats do not compare equal, so the grab is converted to the format
    // Painted() uses.
    QImage Shown() { return FButton.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    TKRSysBtn FButton;
    int FClicks = 0;
};

TEST_F(SysBtnInput, ShowsThePictureOfItsState) {
    EXPECT_EQ(Shown(), Painted(ctSilver, sbsNormal, dMinimize, 21));
    Enter();
    EXPECT_EQ(Shown(), Painted(ctSilver, sbsHot, dMinimize, 21));
    Mouse(QEvent::MouseButtonPress, {5, 5});
    EXPECT_EQ(Shown(), Painted(ctSilver, sbsPressed, dMinimize, 21));
    // Pressed wins over hot, and leaving keeps the pressed picture until the release.
    Leave();
    EXPECT_EQ(FButton.State(), sbsPressed);
    // x = 40 lies outside the 21 pixel button. The release still ends the pressed state, and since
    // the pointer has already left, the button falls back to normal and not to hot.
    Mouse(QEvent::MouseButtonRelease, {40, 5});
    EXPECT_EQ(FButton.State(), sbsNormal);
    EXPECT_EQ(FClicks, 0);

    // The plain scheme shrinks it and shows the plain pictures.
    FButton.SetLook(dMinimize, ctNone);
    EXPECT_EQ(Shown(), Painted(ctNone, sbsNormal, dMinimize, 19));
}

TEST_F(SysBtnInput, ClicksOnlyWhenReleasedOverItWhileEnabled) {
    Mouse(QEvent::MouseButtonPress, {5, 5});
    Mouse(QEvent::MouseButtonRelease, {6, 6});
    EXPECT_EQ(FClicks, 1);

    Mouse(QEvent::MouseButtonPress, {5, 5}, Qt::RightButton);
    // The right button does not even set the pressed state, unlike the left.
    EXPECT_EQ(FButton.State(), sbsNormal);
    Mouse(QEvent::MouseButtonRelease, {5, 5}, Qt::RightButton);
    EXPECT_EQ(FClicks, 1);

    // Disabled: the disabled picture whatever happens, no click, but the flags go on changing.
    FButton.SetEnabled(false);
    Enter();
    Mouse(QEvent::MouseButtonPress, {5, 5});
    EXPECT_EQ(Shown(), Painted(ctSilver, sbsDisabled, dMinimize, 21));
    EXPECT_TRUE(FButton.Hot());
    EXPECT_TRUE(FButton.Pressed());
    FButton.SetEnabled(true);
    // The press made while disabled was recorded, so enabling the button uncovers it.
    EXPECT_EQ(FButton.State(), sbsPressed);
    FButton.SetEnabled(false);
    // Released over the button but while disabled: the pressed flag is cleared and no click is
    // sent. As no Leave was sent, enabling it again shows hot.
    Mouse(QEvent::MouseButtonRelease, {5, 5});
    EXPECT_EQ(FClicks, 1);
    FButton.SetEnabled(true);
    EXPECT_EQ(FButton.State(), sbsHot);
}

}  // namespace
}  // namespace kv
