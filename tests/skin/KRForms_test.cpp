// The skinned form on the offscreen platform: layout of the main window's shape, frame,
// caption buttons, system menu, activation, minimize events and dragging.
#include "skin/qt/KRForms.h"
#include "skin/qt/KRFormC.h"
#include "skin/draw/KRFormCArt.h"
#include "skin/qt/KR_GDI.h"
#include "skin/qt/KR_SBTN.h"
#include "skin/qt/KR_TYPE.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

// A window of the main window's build: 383 x 541, points caption, close and minimize buttons,
// one control placed by hand and one client widget in the layout.
struct TTestForm {
    TKRForm Form;
    TKRSysBtn* Cls = new TKRSysBtn(&Form);
    TKRSysBtn* Min = new TKRSysBtn(&Form);
    QLabel* Placed = new QLabel(&Form);

    explicit TTestForm(TKindCaption kind = kcPoints, int width = 383, int height = 541) {
        Placed->setGeometry(10, 10, 50, 20);
        Form.SetFixedWidth(width);
        Form.SetFixedHeight(height);
        Form.SetKindCaption(kind);
        Form.SetBorderIcons(biSystemMenu | biMinimize);
        Form.SetBtnCls(Cls);
        Form.SetBtnMin(Min);
        Form.ArrangeAtCreate();
    }
};

// Every test runs on a pinned palette and screen depth, never the desktop's.
class KRFormTest : public testing::Test {
protected:
    void SetUp() override {
        QPalette palette = FSavedPalette;
        palette.setColor(QPalette::Button, QColor(212, 208, 200));
        palette.setColor(QPalette::Window, QColor(212, 208, 200));
        QApplication::setPalette(palette);
        SetScreenColorDepthForTest(32);
    }
    void TearDown() override {
        QApplication::setPalette(FSavedPalette);
        SetScreenColorDepthForTest(32);
        QApplication::setActiveWindow(nullptr);
    }

    static void Activate(QWidget& w) {
        w.show();
        QApplication::setActiveWindow(&w);
        QApplication::processEvents();
    }

    static QImage Rendered(QWidget& w) {
        QImage image(w.size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        w.render(&image);
        return image;
    }

    static std::vector<std::string> MenuItems() {
        std::vector<std::string> items;
        for (QAction* a : TKRForm::SystemMenuPopup()->actions())
            items.push_back(a->isSeparator() ? "-"
                                             : a->text().toStdString() + (a->isEnabled() ? "" : " (off)"));
        return items;
    }

    QPalette FSavedPalette = QApplication::palette();
};

TEST_F(KRFormTest, MainWindowOnAHighColourScreen) {
    TTestForm t;
    EXPECT_EQ(t.Form.size(), QSize(383, 541));
    EXPECT_TRUE(t.Form.RichLook());
    EXPECT_EQ(t.Cls->geometry(), QRect(354, 5, 21, 21));
    EXPECT_EQ(t.Min->geometry(), QRect(331, 5, 21, 21));
    EXPECT_FALSE(t.Cls->isHidden());
    EXPECT_FALSE(t.Min->isHidden());
    EXPECT_EQ(t.Cls->TextureColor(), ctSilver);
    EXPECT_EQ(t.Cls->Designation(), dClose);
    EXPECT_EQ(t.Min->Designation(), dMinimize);
    EXPECT_EQ(t.Form.InnerArea(), QRect(5, 29, 373, 507));

    // Rounded top corners; the right one reaches a row lower.
    const QRegion mask = t.Form.mask();
    for (QPoint outside : {QPoint(0, 0), QPoint(0, 4), QPoint(2, 1), QPoint(382, 0), QPoint(382, 2)})
        EXPECT_FALSE(mask.contains(outside)) << outside.x() << "," << outside.y();
    for (QPoint inside : {QPoint(0, 6), QPoint(5, 0), QPoint(377, 0), QPoint(382, 7), QPoint(0, 540),
                          QPoint(382, 540), QPoint(190, 270)})
        EXPECT_TRUE(mask.contains(inside)) << inside.x() << "," << inside.y();

    // Controls placed by hand move into the inner area, once; caption buttons do not.
    EXPECT_EQ(t.Placed->pos(), QPoint(15, 39));
    t.Form.ArrangeAtCreate();
    EXPECT_EQ(t.Placed->pos(), QPoint(15, 39));
    EXPECT_EQ(t.Cls->pos(), QPoint(354, 5));
}

TEST_F(KRFormTest, MainWindowOnALowColourScreen) {
    SetScreenColorDepthForTest(8);
    TTestForm t;
    EXPECT_EQ(t.Form.KindCaption(), kcNone);
    EXPECT_FALSE(t.Form.RichLook());
    EXPECT_EQ(t.Cls->geometry(), QRect(359, 5, 19, 19));
    EXPECT_EQ(t.Min->geometry(), QRect(339, 5, 19, 19));
    EXPECT_EQ(t.Cls->TextureColor(), ctNone);
    t.Form.SetTexture(itSand);
    EXPECT_EQ(t.Form.Texture(), itNone);
    Activate(t.Form);
    EXPECT_EQ(t.Form.mask(), QRegion(0, 0, 383, 541));
}

// The rounded corners of the caption's end pieces against the window's region: what the region
// cuts away is white, every pixel of the window is painted, and each pixel of the window beside
// one outside it carries the outline, so the curve has no gap and no stray white pixel.
TEST_F(KRFormTest, EndPieceCornersAgreeWithTheWindowRegion) {
    TTestForm t;
    const QRegion mask = t.Form.mask();
    const int w = t.Form.width();
    const int rightStart = w - 45;
    auto inside = [&](int x, int y) { return x >= 0 && x < w && y >= 0 && mask.contains({x, y}); };
    struct TEnd {
        const char* Name;
        bool Inactive;
        bool Right;
        TColor Outline;
    };
    for (const TEnd& end : {TEnd{"left, active", false, false, RGB(83, 82, 149)},
                            TEnd{"left, inactive", true, false, RGB(139, 157, 199)},
                            TEnd{"right, active", false, true, RGB(118, 125, 152)},
                            TEnd{"right, inactive", true, true, RGB(123, 136, 144)}}) {
        const TCaptionArt& art = CaptionArt(end.Inactive);
        const TCaptionPicture& picture = end.Right ? art.RightEnd : art.LeftEnd;
        for (int column = 0; column < 6; ++column)
            for (int y = 0; y < 9; ++y) {
                const int x = end.Right ? w - 1 - column : column;
                const TColor pixel = picture.At(end.Right ? x - rightStart : x, y);
                SCOPED_TRACE(testing::Message() << end.Name << " at " << x << "," << y);
                EXPECT_EQ(inside(x, y), pixel != clWhite);
                const bool onCurve = inside(x, y) && (!inside(x - 1, y) || !inside(x + 1, y) ||
                                                      !inside(x, y - 1));
                if (onCurve && column < 5 && y > 0) EXPECT_EQ(pixel, end.Outline);
            }
    }
}

TEST_F(KRFormTest, SwitchingTheLookReshapesAndRelaysTheButtons) {
    TTestForm t(kcNone);
    EXPECT_EQ(t.Cls->geometry(), QRect(359, 5, 19, 19));
    t.Form.SetKindCaption(kcLines);
    EXPECT_EQ(t.Cls->geometry(), QRect(354, 5, 21, 21));
    EXPECT_FALSE(t.Form.mask().contains(QPoint(0, 0)));
    t.Form.SetKindCaption(kcNone);
    EXPECT_EQ(t.Min->geometry(), QRect(339, 5, 19, 19));
    EXPECT_TRUE(t.Form.mask().contains(QPoint(0, 0)));

    // Without room for a shape the form stays plain.
    TTestForm empty(kcNone, 0, 0);
    empty.Form.SetKindCaption(kcPoints);
    EXPECT_EQ(empty.Form.KindCaption(), kcNone);
    EXPECT_TRUE(empty.Form.mask().isEmpty());
}

// The frame's corners, bottom rows first; D dark, L light, M middle, '.' the background.
struct TFrameCase {
    bool Active;
    TKindCaption Kind;
    TColor Dark, Light, Middle;
};

TEST_F(KRFormTest, FrameLinesMeetAsDrawnInOrder) {
    const std::vector<std::string> bottomLeft{"DLMMD.", "DLMMDD", "DLMMLL", "DLMMMM", "DMMMMM", "DDDDDD"};
    const std::vector<std::string> bottomRight{".DLMMD", "DDLMMD", "LLLMMD", "MMMMMD", "MMMMMD", "DDDDDD"};
    const std::vector<std::string> topLeft{"DLMMDD", "DLMMD."};
    const std::vector<std::string> topRight{"DDLMMD", ".DLMMD"};
    const TColor background = RGB(10, 20, 30);

    for (const TFrameCase& c : {TFrameCase{false, kcNone, clGray, clWhite, clSilver},
                                TFrameCase{true, kcNone, clBlack, clWhite, clSilver},
                                TFrameCase{false, kcPoints, clGray, clWhite, clSilver},
                                TFrameCase{true, kcPoints, RGB(99, 101, 123), RGB(254, 254, 254),
                                           RGB(173, 166, 189)}}) {
        TTestForm t(c.Kind, 100, 120);
        t.Form.SetColor(background);
        if (c.Active) Activate(t.Form);
        ASSERT_EQ(t.Form.ActiveLook(), c.Active);
        const QImage image = Rendered(t.Form);
        const int r = 99, b = 119, top = 29;
        auto check = [&](const std::vector<std::string>& block, int x0, int y0) {
            for (int dy = 0; dy < static_cast<int>(block.size()); ++dy)
                for (int dx = 0; dx < 6; ++dx) {
                    const char letter = block[dy][dx];
                    const TColor want = letter == 'D'   ? c.Dark
                                        : letter == 'L' ? c.Light
                                        : letter == 'M' ? c.Middle
                                                        : background;
                    EXPECT_EQ(GetPixel(image, x0 + dx, y0 + dy), want)
                        << (c.Active ? "active " : "inactive ") << int(c.Kind) << " at "
                        << x0 + dx << "," << y0 + dy;
                }
        };
        check(bottomLeft, 0, b - 5);
        check(bottomRight, r - 5, b - 5);
        // Near the caption the rich look carries its own sides down to row 38.
        if (c.Kind == kcNone) {
            check(topLeft, 0, top);
            check(topRight, r - 5, top);
        }
        check({"DLMMD."}, 0, 60);
        check({".DLMMD"}, r - 5, 60);
    }
}

// The caption text: its shadow and its text colour per state and look, the text one pixel up and
// left of its shadow, both in the box centred on the caption's rows. Drawn without antialiasing,
// so every pixel the text changes is one of the two colours.
struct TCaptionTextCase {
    const char* Name;
    int Depth;
    bool Active;
    TColor Shadow, Text;
    bool ShadowShows;  // the plain inactive face is the shadow's own grey
};

TEST_F(KRFormTest, CaptionTextColoursAndBoxInBothLooks) {
    for (const TCaptionTextCase& c :
         {TCaptionTextCase{"rich, active", 32, true, clBlack, RGB(232, 232, 242), true},
          TCaptionTextCase{"rich, inactive", 32, false, clGray, RGB(217, 224, 230), true},
          TCaptionTextCase{"plain, active", 8, true, clBlack, clWhite, true},
          TCaptionTextCase{"plain, inactive", 8, false, clGray, clSilver, false}}) {
        SCOPED_TRACE(c.Name);
        SetScreenColorDepthForTest(c.Depth);
        TTestForm t;
        QFont font = t.Form.font();
        font.setStyleStrategy(QFont::NoAntialias);
        t.Form.setFont(font);
        if (c.Active) Activate(t.Form);
        ASSERT_EQ(t.Form.ActiveLook(), c.Active);
        t.Form.setWindowTitle(QString());
        const QImage bare = Rendered(t.Form);
        t.Form.setWindowTitle(QStringLiteral("WIW"));
        const QImage titled = Rendered(t.Form);

        QRect shadow, text;
        bool onlyTheTwoColours = true;
        for (int y = 0; y < 29; ++y)
            for (int x = 0; x < 300; ++x) {
                if (bare.pixel(x, y) == titled.pixel(x, y)) continue;
                const TColor pixel = GetPixel(titled, x, y);
                if (pixel == c.Shadow) shadow |= QRect(x, y, 1, 1);
                else if (pixel == c.Text) text |= QRect(x, y, 1, 1);
                else onlyTheTwoColours = false;
            }
        EXPECT_TRUE(onlyTheTwoColours);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_EQ(shadow.isEmpty(), !c.ShadowShows);
        if (c.ShadowShows) EXPECT_EQ(shadow.bottomRight(), text.bottomRight() + QPoint(1, 1));
        QFont bold = font;
        bold.setBold(true);
        const int h = TextHeight(bold, QStringLiteral("W"));
        const int top = (29 - h) / 2 + 1;
        EXPECT_GE(text.top(), top - 1);
        // The letters stand on the base line of the box's first line.
        EXPECT_EQ(text.bottom(), top - 1 + QFontMetrics(bold).ascent() - 1);
        EXPECT_GE(text.left(), 8 + 1 - 1);  // no icon: 8 in, one right, the text one left
    }
}

TEST_F(KRFormTest, InactiveFormShowsItsCaptionButtonsDisabled) {
    TTestForm t;
    Rendered(t.Form);
    EXPECT_FALSE(t.Cls->Enabled());
    Activate(t.Form);
    Rendered(t.Form);
    EXPECT_TRUE(t.Cls->Enabled());
    EXPECT_TRUE(t.Min->Enabled());
}

TEST_F(KRFormTest, SystemMenuOffersTheFormsCommands) {
    TTestForm t;
    Activate(t.Form);
    t.Form.ShowSystemMenu();
    ASSERT_NE(TKRForm::SystemMenuPopup(), nullptr);
    EXPECT_EQ(MenuItems(), (std::vector<std::string>{"&Восстановить (off)", "&Свернуть", "-",
                                                     "&Закрыть   ALt + F4"}));

    t.Form.SetBorderIcons(biSystemMenu | biMinimize | biMaximize | biHelp);
    t.Form.ShowSystemMenu();
    EXPECT_EQ(MenuItems(), (std::vector<std::string>{"&Восстановить (off)", "&Подсказка",
                                                     "&Развернуть", "&Свернуть", "-",
                                                     "&Закрыть   ALt + F4"}));
    for (QAction* a : TKRForm::SystemMenuPopup()->actions())
        EXPECT_EQ(a->isSeparator(), a->icon().isNull()) << a->text().toStdString();

    t.Form.SetBorderIcons(biSystemMenu);
    t.Form.ShowSystemMenu();
    EXPECT_EQ(MenuItems(), (std::vector<std::string>{"&Закрыть   ALt + F4"}));
}

// A disabled item shows the kit's own disabled glyph as it is, not greyed once more by the menu.
TEST_F(KRFormTest, SystemMenuShowsTheKitsOwnDisabledGlyph) {
    TTestForm t;
    Activate(t.Form);
    t.Form.ShowSystemMenu();
    QAction* restore = TKRForm::SystemMenuPopup()->actions().front();
    ASSERT_FALSE(restore->isEnabled());
    QImage glyph;
    ASSERT_TRUE(BuildMenuGlyph(&glyph, false, mgRestore));
    const QImage want = glyph.convertToFormat(QImage::Format_RGB32);
    const QImage shown =
        restore->icon().pixmap(QSize(16, 16), QIcon::Disabled).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, want);
}

TEST_F(KRFormTest, SystemMenuWhileMinimizedOffersRestore) {
    TTestForm t;
    Activate(t.Form);
    t.Form.showMinimized();
    t.Form.ShowSystemMenu();
    EXPECT_EQ(MenuItems(), (std::vector<std::string>{"&Восстановить", "&Свернуть (off)", "-",
                                                     "&Закрыть   ALt + F4"}));
    TKRForm::SystemMenuPopup()->actions().front()->trigger();
    EXPECT_FALSE(t.Form.isMinimized());
}

TEST_F(KRFormTest, DestroyedButtonUnlinksButKeepsItsCommand) {
    TTestForm t;
    delete t.Min;
    EXPECT_EQ(t.Form.BtnMin(), nullptr);
    EXPECT_TRUE(t.Form.BorderIcons() & biMinimize);
    t.Form.ShowSystemMenu();
    EXPECT_EQ(MenuItems()[1], "&Свернуть");
}

TEST_F(KRFormTest, ButtonThatCannotTakeItsSizeIsRefused) {
    TTestForm t;
    auto* small = new TKRSysBtn(&t.Form);
    small->setMaximumSize(15, 15);
    t.Form.SetBtnHlp(small);
    EXPECT_EQ(t.Form.BtnHlp(), nullptr);
    EXPECT_FALSE(t.Form.BorderIcons() & biHelp);
}

TEST_F(KRFormTest, CloseItemRunsTheCloseActionAndReleasesTheMenuSafely) {
    TTestForm t;
    int clicks = 0;
    t.Form.OnClsClick = [&](QObject* sender) {
        EXPECT_EQ(sender, &t.Form);
        ++clicks;
    };
    Activate(t.Form);
    t.Form.ShowSystemMenu();
    QPointer<QMenu> menu = TKRForm::SystemMenuPopup();
    menu->actions().back()->trigger();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(t.Form.isVisible());
    EXPECT_EQ(TKRForm::SystemMenuPopup(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull());
}

TEST_F(KRFormTest, MinimizeFiresTheClickBeforeTheMinimizedEvent) {
    TTestForm t;
    std::vector<std::string> events;
    t.Form.OnMinClick = [&](QObject*) { events.push_back("click"); };
    t.Form.OnMinimize = [&](QObject*) { events.push_back("minimized"); };
    Activate(t.Form);
    t.Min->OnClick(t.Min);
    EXPECT_TRUE(t.Form.isMinimized());
    EXPECT_EQ(events, (std::vector<std::string>{"click", "minimized"}));

    // Minimized from elsewhere: only the event.
    t.Form.showNormal();
    events.clear();
    t.Form.showMinimized();
    EXPECT_EQ(events, (std::vector<std::string>{"minimized"}));
}

class KRFormMouseTest : public KRFormTest {
protected:
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, FForm.Form.mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(&FForm.Form, &event);
    }
    void Press(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        Mouse(QEvent::MouseButtonPress, at, button, button);
    }
    void Drag(QPoint at) { Mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
    void Release(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        Mouse(QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    }

    TTestForm FForm;
};

TEST_F(KRFormMouseTest, DraggingTheCaptionMovesTheWindowByTheMousesTravel) {
    Activate(FForm.Form);
    FForm.Form.move(100, 100);
    Press({150, 10});
    EXPECT_EQ(FForm.Form.cursor().shape(), Qt::PointingHandCursor);
    Drag({180, 30});  // 30 right, 20 down of the grabbed point
    EXPECT_EQ(FForm.Form.pos(), QPoint(130, 120));
    Drag({140, 10});  // the window has moved: this is 40 left, 20 up of the grabbed point
    EXPECT_EQ(FForm.Form.pos(), QPoint(120, 120));
    Release({150, 10});
    EXPECT_NE(FForm.Form.cursor().shape(), Qt::PointingHandCursor);
    Drag({200, 50});
    EXPECT_EQ(FForm.Form.pos(), QPoint(120, 120));

    // Dragged up past the screen's top, the caption stops there.
    const int top = QGuiApplication::primaryScreen()->availableGeometry().top();
    Press({150, 10});
    Drag({150, top - 120 - 40 + 10});
    EXPECT_EQ(FForm.Form.pos(), QPoint(120, top));
    Release({150, 10});
    FForm.Form.move(120, 120);

    // Not in the caption, not the left button, or not moveable: no drag.
    Press({150, 100});
    Drag({200, 150});
    Press({150, 10}, Qt::RightButton);
    Drag({200, 50});
    FForm.Form.SetMoveable(false);
    Press({150, 10});
    EXPECT_NE(FForm.Form.cursor().shape(), Qt::PointingHandCursor);
    Drag({200, 50});
    EXPECT_EQ(FForm.Form.pos(), QPoint(120, 120));
}

TEST_F(KRFormMouseTest, ReleaseOverTheIconOpensTheSystemMenu) {
    QPixmap icon(16, 16);
    icon.fill(Qt::blue);
    FForm.Form.setWindowIcon(QIcon(icon));
    EXPECT_EQ(FForm.Form.IconRect(), QRect(6, 7, 16, 16));
    Activate(FForm.Form);

    Press({10, 10}, Qt::RightButton);
    Release({10, 10}, Qt::RightButton);
    ASSERT_NE(TKRForm::SystemMenuPopup(), nullptr);
    Release({100, 100});
    EXPECT_EQ(TKRForm::SystemMenuPopup(), nullptr);

    // A left press on the icon starts a drag; the release there opens the menu.
    Press({10, 10});
    EXPECT_EQ(FForm.Form.cursor().shape(), Qt::PointingHandCursor);
    Release({10, 10});
    EXPECT_NE(TKRForm::SystemMenuPopup(), nullptr);
    EXPECT_NE(FForm.Form.cursor().shape(), Qt::PointingHandCursor);

    // Deactivation discards it.
    QApplication::setActiveWindow(nullptr);
    QApplication::processEvents();
    EXPECT_FALSE(FForm.Form.ActiveLook());
    EXPECT_EQ(TKRForm::SystemMenuPopup(), nullptr);
}

// Through the window, as the platform delivers the mouse: the press on a caption button stays
// with the button, so the form neither moves nor lets the release land on the button.
TEST_F(KRFormTest, CaptionButtonKeepsItsPressFromTheForm) {
    TTestForm t;
    int clicks = 0;
    t.Form.OnMinClick = [&](QObject*) { ++clicks; };
    Activate(t.Form);
    t.Form.move(100, 100);
    QWindow* window = t.Form.windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint onButton = t.Min->geometry().center();

    QTest::mousePress(window, Qt::LeftButton, {}, onButton);
    EXPECT_TRUE(t.Min->Pressed());
    EXPECT_NE(t.Form.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(window, onButton + QPoint(-60, 30));
    EXPECT_EQ(t.Form.pos(), QPoint(100, 100));
    QTest::mouseRelease(window, Qt::LeftButton, {}, onButton + QPoint(-60, 30));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(t.Min->Pressed());
    EXPECT_EQ(t.Form.pos(), QPoint(100, 100));

    // A press and release on the button is still its click.
    QTest::mouseClick(window, Qt::LeftButton, {}, onButton);
    EXPECT_EQ(clicks, 1);
}

TEST_F(KRFormTest, ClientWidgetFillsTheInnerArea) {
    TKRForm form;
    form.SetFixedWidth(383);
    form.SetFixedHeight(541);
    auto* client = new QLabel;
    form.SetClientWidget(client);
    form.ArrangeAtCreate();
    Activate(form);
    EXPECT_EQ(client->geometry(), QRect(5, 29, 373, 507));
}

}  // namespace
}  // namespace kv
