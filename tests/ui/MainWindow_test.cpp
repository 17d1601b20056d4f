// The main window offscreen: every control at its place with its texts and first state, and the
// file chosen through the "..." button reaching the engine and coming back as the version.
#include "tests/ui/MainWindowFixture.h"

#include "app/engine/Catalogue.h"
#include "app/ui/BlinkLabel.h"
#include "app/ui/ButtonEdit.h"
#include "app/ui/MainClientArea.h"
#include "app/ui/OtherInstance.h"
#include "app/ui/PercentBar.h"
#include "app/ui/RaisedLabel.h"
#include "app/ui/RemoteServer.h"
#include "app/ui/WindowPlace.h"
#include "skin/qt/KR_BTN.h"

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <QWindow>

#include <fstream>

namespace kv::test {
namespace {

using MainWindowTest = TMainWindowTest;

TEST_F(MainWindowTest, WindowHasItsCaptionAndFixedClientArea) {
    EXPECT_EQ(Window->windowTitle(), QString(" Калвера Update v2.9.1.0"));
    EXPECT_EQ(Window->size(), QSize(383, 541));
    EXPECT_EQ(Window->minimumSize(), Window->maximumSize());
    auto* area = Window->ClientArea();
    EXPECT_EQ(area->geometry(), QRect(5, 29, 373, 507));
    EXPECT_EQ(area->palette().color(QPalette::Window), QColor(240, 240, 240));
    EXPECT_TRUE(area->font().bold());
}

// Place as left, top, width, height in the parent; -1: the control sizes itself.
TEST_F(MainWindowTest, EveryControlSitsAtItsPlace) {
    const struct {
        const char* Name;
        const char* Parent;
        int Left, Top, Width, Height;
    } places[] = {
        {"MainPanel", "ClientArea", 1, 5, 368, 436},
        {"LMDLabel1", "MainPanel", 10, 5, -1, -1},
        {"CommComboBox", "MainPanel", 6, 23, 351, -1},
        {"LMDLabel4", "MainPanel", 10, 49, -1, -1},
        {"BaudrateComboBox", "MainPanel", 7, 67, 151, -1},
        {"LMDLabel8", "MainPanel", 10, 93, -1, -1},
        {"LMDLabel2", "MainPanel", 11, 307, -1, -1},
        {"FileNameEdit", "MainPanel", 11, 326, 342, -1},
        {"Label2", "MainPanel", 21, 355, -1, -1},
        {"FileVerLabel", "MainPanel", 216, 356, -1, -1},
        {"LMDLabel3", "MainPanel", 21, 377, -1, -1},
        {"ORPUVerLabel", "MainPanel", 224, 378, -1, -1},
        {"ProgressBar", "MainPanel", 11, 403, 338, 26},
        {"MessLabel", "MainPanel", 51, 406, 282, 16},
        {"TreeVDevice", "MainPanel", 8, 118, 349, 193},
        {"WriteButton", "ClientArea", 16, 452, 75, 25},
        {"CancelButton", "ClientArea", 110, 452, 75, 25},
        {"ExitButton", "ClientArea", 217, 452, 75, 25},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.Name);
        auto* widget = Find<QWidget>(p.Name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parentWidget()->objectName(), QString(p.Parent));
        EXPECT_EQ(widget->pos(), QPoint(p.Left, p.Top));
        if (p.Width >= 0) {
            EXPECT_EQ(widget->width(), p.Width);
        }
        if (p.Height >= 0) {
            EXPECT_EQ(widget->height(), p.Height);
        }
        // Nothing is clipped by its parent.
        EXPECT_TRUE(widget->parentWidget()->rect().contains(widget->geometry()));
    }
}

TEST_F(MainWindowTest, ControlsStartWithTheirTextsAndStates) {
    const struct {
        const char* Name;
        const char* Text;
    } labels[] = {
        {"LMDLabel1", "COM-порт:"},
        {"LMDLabel4", "Скорость COM-порта:"},
        {"LMDLabel8", "Тип устройства:"},
        {"LMDLabel2", "Имя файла с данными:"},
        {"Label2", "Версия программы в файле:"},
        {"FileVerLabel", "0.00"},
        {"LMDLabel3", "Версия программы устройства:"},
        {"ORPUVerLabel", "0.00"},
    };
    for (const auto& l : labels) {
        auto* label = Find<TRaisedLabel>(l.Name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Text(), QString(l.Text)) << l.Name;
        // The whole text fits the label in the window's font.
        EXPECT_GE(label->width(), QFontMetrics(label->font()).horizontalAdvance(label->Text()));
    }
    const struct {
        const char* Name;
        const char* Text;
        bool Visible;
    } buttons[] = {
        {"WriteButton", "Записать", true}, {"CancelButton", "Отменить", false},
        {"ExitButton", "Выход", true}};
    for (const auto& b : buttons) {
        auto* button = Find<TKRButton>(b.Name);
        EXPECT_EQ(button->Caption(), QString(b.Text));
        EXPECT_EQ(button->isVisible(), b.Visible) << b.Name;
    }
    EXPECT_FALSE(Find<TKRButton>("WriteButton")->isEnabled()) << "no file named";
    EXPECT_FALSE(Find<TPercentBar>("ProgressBar")->isVisible());
    EXPECT_FALSE(Find<TBlinkLabel>("MessLabel")->isVisible());
    auto* baud = Find<QComboBox>("BaudrateComboBox");
    EXPECT_EQ(baud->count(), 5);
    EXPECT_EQ(baud->currentText(), QString("2400"));
    auto* ports = Find<QComboBox>("CommComboBox");
    EXPECT_EQ(ports->count(), 2);
    EXPECT_EQ(ports->currentText(), QString("(COM1)"));
    auto* edit = Find<TButtonEdit>("FileNameEdit");
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->Button()->text(), QString("..."));
    EXPECT_EQ(edit->Button()->width(), 17);

    auto* tree = Find<QTreeWidget>("TreeVDevice");
    EXPECT_EQ(tree->indentation(), 35);
    EXPECT_EQ(tree->toolTip(), QString("Выбор устройства"));
    EXPECT_EQ(tree->topLevelItemCount(), 5);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QString("Устройства сопряжения"));
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), QString("Велта-М"));
    EXPECT_FALSE(tree->topLevelItem(3)->icon(0).isNull());
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
}

TEST_F(MainWindowTest, ChosenFileShowsItsVersionAndEnablesWrite) {
    const std::string dat = WriteDat("fw.dat", 0, 1, 7);
    Window->ClientArea()->ChooseFile = [&dat](const QString&) { return QString::fromStdString(dat); };
    auto* edit = Find<TButtonEdit>("FileNameEdit");
    QTest::mouseClick(edit->Button(), Qt::LeftButton);
    EXPECT_EQ(edit->text().toStdString(), dat);
    EXPECT_EQ(Find<TRaisedLabel>("FileVerLabel")->Text(), QString("1.07"));
    EXPECT_TRUE(Find<TKRButton>("WriteButton")->isEnabled());

    // A refused file empties the name; the right-aligned label keeps its right edge.
    const int right = Find<TRaisedLabel>("FileVerLabel")->geometry().right();
    const std::string bad = Folder + "/missing.dat";
    Window->ClientArea()->ChooseFile = [&bad](const QString&) { return QString::fromStdString(bad); };
    QTest::mouseClick(edit->Button(), Qt::LeftButton);
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(Find<TRaisedLabel>("FileVerLabel")->Text(), QString("0.00"));
    EXPECT_EQ(Find<TRaisedLabel>("FileVerLabel")->geometry().right(), right);
    EXPECT_FALSE(Find<TKRButton>("WriteButton")->isEnabled());
}

// The dialog hands the activation back to the window only a moment after it closes: a file the
// operator has just chosen there shows its refusal all the same. Loaded any other way while the
// window is in the background (a remote command), a refused file only empties the name.
TEST_F(MainWindowTest, FileRefusedFromTheDialogAlwaysShowsItsBox) {
    QApplication::setActiveWindow(nullptr);
    ASSERT_FALSE(Window->isActiveWindow());
    const std::string junk = Folder + "/junk.dat";
    std::ofstream(junk, std::ios::binary) << "not a firmware image";
    Window->ClientArea()->ChooseFile = [&junk](const QString&) { return QString::fromStdString(junk); };
    QTest::mouseClick(Find<TButtonEdit>("FileNameEdit")->Button(), Qt::LeftButton);
    EXPECT_EQ(Boxes, std::vector<std::string>{"Неверная длина файла."});
    EXPECT_EQ(Find<TButtonEdit>("FileNameEdit")->text(), QString());

    Boxes.clear();
    Engine->SetFileNameText(junk);
    EXPECT_TRUE(Boxes.empty());
}

// A drop goes where the platform sends it (the widget under the pointer) and up to the window.
bool Drop(QWidget* target, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// A ".dat" dropped on the window is chosen as through "...", refusal box included; other drops,
// and any drop during a run, are refused.
TEST_F(MainWindowTest, DroppedFileIsChosenAsThroughTheDialog) {
    QApplication::setActiveWindow(nullptr);
    auto* tree = Find<QTreeWidget>("TreeVDevice")->viewport();
    auto* edit = Find<TButtonEdit>("FileNameEdit");
    const std::string dat = WriteDat("fw.dat", 0, 1, 7);
    const QString path = QString::fromStdString(dat);

    for (const QStringList& refused : {QStringList{Folder.c_str()}, QStringList{path, path},
                                       QStringList{QString::fromStdString(Folder + "/notes.txt")}})
        EXPECT_FALSE(Drop(tree, refused)) << refused.join(' ').toStdString();
    EXPECT_EQ(edit->text(), QString());

    EXPECT_TRUE(Drop(tree, {path}));
    EXPECT_EQ(edit->text(), path);
    EXPECT_EQ(Find<TRaisedLabel>("FileVerLabel")->Text(), QString("1.07"));

    const std::string junk = Folder + "/JUNK.DAT";
    std::ofstream(junk, std::ios::binary) << "not a firmware image";
    EXPECT_TRUE(Drop(edit, {QString::fromStdString(junk)}));
    EXPECT_EQ(Boxes, std::vector<std::string>{"Неверная длина файла."});
    EXPECT_EQ(edit->text(), QString());

    Engine->SetFileNameText(dat);
    Engine->WriteButtonClick();
    ASSERT_TRUE(Port.IsOpen());
    EXPECT_FALSE(Drop(Window.get(), {QString::fromStdString(WriteDat("other.dat", 0, 2, 0))}));
    EXPECT_EQ(edit->text(), path);
}

// A second instance finds the first one's remote-control socket answering: its window stands
// apart and says why remote control is off, in a box that blocks nothing.
TEST_F(MainWindowTest, SecondInstanceStandsApartAndSaysWhoHoldsTheRemoteControl) {
    const std::string socket = Folder + "/remote.sock";
    EXPECT_FALSE(AnotherInstanceListens(socket));
    {
        TRemoteServer first([](const TRemoteRequest&) { return 0u; });
        std::string error;
        ASSERT_TRUE(first.Listen(socket, error)) << error;
        EXPECT_TRUE(AnotherInstanceListens(socket));
    }
    EXPECT_FALSE(AnotherInstanceListens(socket));

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(Window->pos(), CentredPlace(Window->size(), screen));
    Window->RemoteControlHeldElsewhere();
    EXPECT_EQ(Window->pos(), SecondInstancePlace(Window->size(), screen));
    EXPECT_NE(Window->pos(), CentredPlace(Window->size(), screen));
    auto* box = Find<QMessageBox>("RemoteControlBox");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), QString("Удалённое управление занято другой копией программы.\n"
                                   "Эта копия работает без удалённого управления."));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The screen's free area changes under the window (another resolution, scaling): a caption left
// above the top comes back.
TEST_F(MainWindowTest, CaptionComesBackWhenTheScreenChanges) {
    QScreen* screen = Window->windowHandle()->screen();
    const QRect area = screen->availableGeometry();
    Window->move(area.left() + 20, area.top() - 100);
    emit screen->availableGeometryChanged(area);
    EXPECT_EQ(Window->pos(), QPoint(area.left() + 20, area.top()));
}

// What the engine shows reaches the widgets without coming back as operator events.
TEST_F(MainWindowTest, EngineChangesDoNotRaiseOperatorEvents) {
    int events = 0;
    auto* area = Window->ClientArea();
    area->OnTreeNodeChange = [&events](int) { ++events; };
    area->OnPortChange = [&events](int) { ++events; };
    area->OnBaudrateChange = [&events](int) { ++events; };
    Engine->SelectTreeNode(FindKindNode(13));
    Life->CommComboBoxChange(1);
    EXPECT_EQ(events, 0);
    auto* tree = Find<QTreeWidget>("TreeVDevice");
    EXPECT_EQ(tree->currentItem()->text(0), QString("Тарис-Пульт"));
    EXPECT_EQ(Find<QComboBox>("BaudrateComboBox")->currentText(), QString("115200"));
    EXPECT_FALSE(Find<QComboBox>("BaudrateComboBox")->isEnabled());
    EXPECT_EQ(Find<QComboBox>("CommComboBox")->currentIndex(), 1);
}

// Only what the engine changed is brought onto the widgets: choosing a file leaves the tree where
// the operator scrolled it, instead of scrolling it back to the chosen model.
TEST_F(MainWindowTest, EngineChangeLeavesOtherControlsAlone) {
    Engine->SelectTreeNode(FindKindNode(13));
    auto* tree = Find<QTreeWidget>("TreeVDevice");
    QScrollBar* scroll = tree->verticalScrollBar();
    ASSERT_GT(scroll->value(), 0);
    scroll->setValue(0);
    Engine->SetFileNameText(WriteDat("fw.dat", 0, 1, 7));
    EXPECT_EQ(Find<TRaisedLabel>("FileVerLabel")->Text(), QString("1.07"));
    EXPECT_EQ(scroll->value(), 0);
    EXPECT_EQ(tree->currentItem()->text(0), QString("Тарис-Пульт"));
}

TEST_F(MainWindowTest, OperatorChoicesReachTheEngine) {
    auto* tree = Find<QTreeWidget>("TreeVDevice");
    tree->setCurrentItem(tree->topLevelItem(1)->child(0));  // "Тарис - А1"
    EXPECT_EQ(Engine->Family(), 40);
    EXPECT_EQ(Controls().TreeTag, 19);
    auto* ports = Find<QComboBox>("CommComboBox");
    ports->activated(1);
    EXPECT_EQ(Port.DeviceNumber(), 3);
    Engine->SelectTreeNode(FindKindNode(0));
    Find<QComboBox>("BaudrateComboBox")->activated(3);
    EXPECT_EQ(Engine->BaudIndex(), cbr19200);
}

// A machine without a serial port. Where new ports are announced the window opens with the list
// empty and a line in it that says how the port comes; the first one fills the list, is chosen
// and takes the line away. Where they cannot be, the box, and the window closes.
struct TNoPortCase {
    const char* Name;
    bool Follows;
};

void PrintTo(const TNoPortCase& c, std::ostream* out) { *out << c.Name; }

class MainWindowWithoutPort : public TMainWindowTest,
                              public ::testing::WithParamInterface<TNoPortCase> {
protected:
    void SetUp() override {
        PortNames.clear();
        FriendlyNames.clear();
        PortsFollowed = GetParam().Follows;
        TMainWindowTest::SetUp();
        QCoreApplication::processEvents();  // a close request is queued
    }
};

TEST_P(MainWindowWithoutPort, SaysSoInTheWindowOrEndsAsBefore) {
    auto* notice = Find<QLabel>("PortNotice");
    auto* ports = Find<QComboBox>("CommComboBox");
    ASSERT_TRUE(notice && ports);
    if (!GetParam().Follows) {
        EXPECT_EQ(Boxes, (std::vector<std::string>{"В системе нет свободных портов."}));
        EXPECT_FALSE(Window->isVisible());
        EXPECT_TRUE(notice->isHidden());
        return;
    }
    EXPECT_TRUE(Boxes.empty());
    ASSERT_TRUE(Window->isVisible());
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), QString("В системе нет свободных портов.\n"
                                      "Подключите адаптер: его порт появится в списке."));
    const QRect room = notice->contentsRect();
    EXPECT_TRUE(room.contains(
        notice->fontMetrics().boundingRect(room, int(notice->alignment()), notice->text())))
        << "the text fits";
    EXPECT_EQ(ports->count(), 0);

    PortNames = {"COM33"};
    FriendlyNames = {"FT232R USB UART (FTDI) /dev/ttyUSB0 (COM33)"};
    Life->PortsChanged();
    EXPECT_EQ(ports->currentText(), QString("(COM33) FT232R USB UART (FTDI) /dev/ttyUSB0"));
    EXPECT_EQ(Port.DeviceNumber(), 33);
    EXPECT_TRUE(notice->isHidden());
}

INSTANTIATE_TEST_SUITE_P(, MainWindowWithoutPort,
                         ::testing::Values(TNoPortCase{"MonitorRuns", true},
                                           TNoPortCase{"NoMonitor", false}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace kv::test
