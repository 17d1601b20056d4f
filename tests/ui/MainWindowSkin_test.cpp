// The main window in its skinned look, offscreen: caption buttons, shape and inner area on a
// high- and a low-colour screen; skinned push buttons at their places; the caption buttons and
// push buttons driving the real engine (close through the close request, minimize, exit, write).
#include "tests/ui/MainWindowFixture.h"

#include "app/ui/MainClientArea.h"
#include "skin/qt/KR_BTN.h"
#include "skin/qt/KR_SBTN.h"

#include <QApplication>
#include <QPaintEvent>
#include <QRegion>
#include <QTest>

#include <vector>

namespace kv::test {
namespace {

struct TSkinCase {
    const char* Name;
    int Depth;
    bool Rounded;
    int ButtonSize;
    int ClsLeft, MinLeft;
    TColorTexture CaptionScheme;
};

class MainWindowSkinTest : public TMainWindowTest, public testing::WithParamInterface<TSkinCase> {
protected:
    void SetUp() override {
        Depth = GetParam().Depth;
        TMainWindowTest::SetUp();
    }
};

TEST_P(MainWindowSkinTest, FrameAndCaptionButtonsFollowTheScreenDepth) {
    const TSkinCase& c = GetParam();
    EXPECT_EQ(Window->size(), QSize(383, 541));
    EXPECT_EQ(Window->InnerArea(), QRect(5, 29, 373, 507));
    EXPECT_EQ(Window->ClientArea()->geometry(), Window->InnerArea());

    const struct {
        const char* Name;
        TKRSysBtn* Linked;
        int Left;
        TDesignation Role;
        const char* Hint;
    } buttons[] = {
        {"KRClsBtn", Window->BtnCls(), c.ClsLeft, dClose, " Выход из программы"},
        {"KRMinBtn", Window->BtnMin(), c.MinLeft, dMinimize, " Свернуть программу в панель задач"},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.Name);
        auto* button = Find<TKRSysBtn>(b.Name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button, b.Linked);
        EXPECT_EQ(button->geometry(), QRect(b.Left, 5, c.ButtonSize, c.ButtonSize));
        EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(button->Designation(), b.Role);
        EXPECT_EQ(button->TextureColor(), c.CaptionScheme);
        EXPECT_EQ(button->toolTip(), QString(b.Hint));
    }
    EXPECT_EQ(Window->BtnMax(), nullptr);
    EXPECT_EQ(Window->BtnHlp(), nullptr);
    EXPECT_EQ(Window->BorderIcons(), biSystemMenu | biMinimize);

    const QRegion mask = Window->mask();
    EXPECT_TRUE(mask.contains(QPoint(190, 270)));
    EXPECT_TRUE(mask.contains(QPoint(382, 540)));
    for (QPoint corner : {QPoint(0, 0), QPoint(382, 0)})
        EXPECT_EQ(mask.contains(corner), !c.Rounded) << corner.x() << "," << corner.y();
}

TEST_P(MainWindowSkinTest, PushButtonsAreSkinnedAtTheirPlaces) {
    const struct {
        const char* Name;
        const char* Caption;
        int Left;
    } buttons[] = {{"WriteButton", "Записать", 16}, {"CancelButton", "Отменить", 110},
                   {"ExitButton", "Выход", 217}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.Name);
        auto* button = Find<TKRButton>(b.Name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->parentWidget(), Window->ClientArea());
        EXPECT_EQ(button->geometry(), QRect(b.Left, 452, 75, 25));
        EXPECT_EQ(button->mapTo(Window.get(), QPoint(0, 0)), QPoint(b.Left + 5, 452 + 29));
        EXPECT_EQ(button->Caption(), QString(b.Caption));
        EXPECT_EQ(button->ColorTexture(), ctDefault);
        EXPECT_EQ(button->ColorParent(), clBtnFace);
        EXPECT_EQ(button->Alignment(), taCenter);
        EXPECT_EQ(button->KindFont(), bfNone);
        EXPECT_EQ(button->Style(), bNormal);
        EXPECT_TRUE(button->Glyph().isNull());
        // The rich slab on a high-colour screen, the classic bevel on a low-colour one.
        EXPECT_EQ(button->FaceColors()[0], IsHighColor(GetParam().Depth) ? 0xDFDFDFu : 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, MainWindowSkinTest,
                         testing::Values(TSkinCase{"HighColour", 32, true, 21, 354, 331, ctSilver},
                                         TSkinCase{"LowColour", 8, false, 19, 359, 339, ctNone}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The window active, so that its caption buttons are enabled as the operator sees them.
class MainWindowButtonsTest : public TMainWindowTest {
protected:
    void SetUp() override {
        TMainWindowTest::SetUp();
        QApplication::setActiveWindow(Window.get());
        QApplication::processEvents();
    }
    void TearDown() override {
        QApplication::setActiveWindow(nullptr);
        TMainWindowTest::TearDown();
    }
    void Click(const char* name) {
        auto* widget = Find<QWidget>(name);
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
        QApplication::processEvents();
    }
    void StartRun() {
        Engine->SetFileNameText(WriteDat("fw.dat", 0, 1, 7));
        Click("WriteButton");
        ASSERT_TRUE(Port.IsOpen());
        ASSERT_EQ(Port.Written, std::vector<uint8_t>{0x55});
    }
};

TEST_F(MainWindowButtonsTest, CloseButtonClosesAnIdleWindow) {
    ASSERT_TRUE(Window->BtnCls()->Enabled());
    Click("KRClsBtn");
    EXPECT_FALSE(Window->isVisible());
}

// The close button asks the engine like any close: during a run the window stays, the device is
// signed off, and the window closes once the run has wound up.
TEST_F(MainWindowButtonsTest, CloseButtonDuringARunGoesThroughTheCloseRequest) {
    StartRun();
    Click("KRClsBtn");
    EXPECT_TRUE(Window->isVisible());
    EXPECT_TRUE(Engine->CloseRequest());
    EXPECT_GT(Port.Written.size(), 1u) << "sign-off sent";
    Pump.AdvanceBy(10000);
    QApplication::processEvents();
    EXPECT_FALSE(Port.IsOpen());
    EXPECT_FALSE(Window->isVisible());
}

TEST_F(MainWindowButtonsTest, MinimizeButtonMinimizes) {
    Click("KRMinBtn");
    EXPECT_TRUE(Window->isMinimized());
}

TEST_F(MainWindowButtonsTest, ExitButtonEndsTheProgram) {
    Click("ExitButton");
    EXPECT_FALSE(Window->isVisible());
    EXPECT_TRUE(Window->TerminateRequested());
}

TEST_F(MainWindowButtonsTest, WriteButtonStartsARunOnlyWhenEnabled) {
    Click("WriteButton");  // no file chosen: disabled
    EXPECT_FALSE(Port.IsOpen());
    EXPECT_TRUE(Port.Written.empty());
    StartRun();
    EXPECT_FALSE(Find<QWidget>("MainPanel")->isEnabled());
}

// During a run nothing on the panel takes input, yet the versions, the other labels and the
// progress bar are drawn as when idle, not in the toolkit's disabled grey.
TEST_F(MainWindowButtonsTest, DuringARunThePanelTakesNoInputButKeepsItsColours) {
    StartRun();
    auto* panel = Find<QWidget>("MainPanel");
    for (QWidget* control : panel->findChildren<QWidget*>())
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();

    std::vector<QWidget*> shown;
    for (const char* name : {"LMDLabel1", "LMDLabel4", "LMDLabel8", "LMDLabel2", "Label2",
                             "FileVerLabel", "LMDLabel3", "ORPUVerLabel", "ProgressBar"})
        shown.push_back(Find<QWidget>(name));
    // What each draws itself, over a plain background.
    Find<QWidget>("ProgressBar")->show();
    auto look = [](QWidget* w) {
        QImage image(w->size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        w->render(&image, {}, {}, QWidget::DrawChildren);
        return image;
    };
    std::vector<QImage> during;
    for (QWidget* w : shown) during.push_back(look(w));
    panel->setEnabled(true);
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_TRUE(look(shown[i]) == during[i]) << shown[i]->objectName().toStdString();
    panel->setEnabled(false);
}

// Records, in window coordinates, every area any widget of the window repaints.
class TPaintRecorder : public QObject {
public:
    explicit TPaintRecorder(QWidget* window) : FWindow(window) {
        window->installEventFilter(this);
        for (QWidget* w : window->findChildren<QWidget*>()) w->installEventFilter(this);
    }
    QRegion Painted;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* w = static_cast<QWidget*>(object);
            Painted += static_cast<QPaintEvent*>(event)->region().translated(w->mapTo(FWindow, QPoint()));
        }
        return false;
    }

private:
    QWidget* FWindow;
};

// A block's transmit-empty moves the progress by one: only the bar is repainted, and only when
// its percentage changes (a 64 KiB image has 256 blocks, about two and a half per percent).
TEST_F(MainWindowButtonsTest, AProgressStepRepaintsOnlyTheProgressBar) {
    StartRun();
    TMainControls& controls = Engine->Controls();
    controls.ProgressMax = 256;
    controls.ProgressPosition = 8;
    controls.ProgressBar.Visible = true;
    Window->ControlsChanged();
    // Showing the bar paints it once the update it asked for has come round.
    for (int i = 0; i < 2; ++i) QApplication::processEvents();
    auto* bar = Find<QWidget>("ProgressBar");
    const QRect barPlace(bar->mapTo(Window.get(), QPoint()), bar->size());

    struct TStep {
        uint32_t Position;
        bool Repaints;
    };
    for (const TStep step : {TStep{9, false}, TStep{10, false}, TStep{11, true}}) {
        SCOPED_TRACE(step.Position);
        TPaintRecorder recorder(Window.get());
        controls.ProgressPosition = step.Position;
        Window->ControlsChanged();
        QApplication::processEvents();
        EXPECT_EQ(recorder.Painted.isEmpty(), !step.Repaints);
        const QRect painted = recorder.Painted.boundingRect();
        EXPECT_EQ(painted | barPlace, barPlace)
            << painted.x() << "," << painted.y() << " " << painted.width() << "x" << painted.height();
    }
}

}  // namespace
}  // namespace kv::test
