// The Windows main window on a real (virtual) display under wine: every control of the layout at
// its place in the window's font and in its tab order, at the desktop's scale (KV_SCREEN_DPI, as
// the runner sets it), the engine's state reaching the controls, and what a drop of files makes
// of them; the engine's pump going on under a box; the session's end during a run. The engine
// runs on the virtual pump over a port that only records, or over the simulator's.
#include "tests/app/FormLifeFixture.h"

#include "app/engine/FirmwareFile.h"
#include "app/engine/MainLayout.h"
#include "app/win32/ModalLoop.h"
#include "app/win32/UpdateWindow.h"
#include "app/win32/WinClientArea.h"
#include "app/win32/WinMessageBox.h"
#include "platform/win32/WaitPump.h"
#include "platform/win32/WideText.h"
#include "skin/draw/KRScale.h"
#include "tools/devsim/sim/DeviceModel.h"
#include "tools/devsim/sim/SimPort.h"
#include "tools/devsim/sim/SimScenario.h"

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
#undef MessageBox  // the engine's event of that name

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace kv::test {
namespace {

const TScale kScale(std::getenv("KV_SCREEN_DPI") ? std::atoi(std::getenv("KV_SCREEN_DPI")) : TScale::BaseDpi);
// Before any window: a scaled desktop shows a process only that says it knows of scaling.
const bool kDpiAware = kScale == TScale() || SetProcessDPIAware();

// A firmware image of four 256-byte blocks, version 1.07.
std::string WriteImage(const std::string& path) {
    const auto bytes = BuildImageFile(MakeFirmwareHeader(0, 1, 7, 0, 0, 0), std::vector<uint8_t>(4 * 256, 0xA5));
    std::ofstream(WideText(path).c_str(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

TPortDiscovery OnePort() {
    TPortDiscovery discovery;
    discovery.PortNames = [] { return std::vector<std::string>{"COM5"}; };
    discovery.FriendlyNames = [] { return std::vector<std::string>{}; };
    return discovery;
}

class UpdateWindowTest : public ::testing::Test, private TEngineEvents {
protected:
    UpdateWindowTest() {
        Life = std::make_unique<TFormLife>(Engine, Window, Ini, OnePort());
        Window.Attach(Engine, Pump, *Life);
        ShowWindow(Window.Handle(), SW_SHOWNA);
    }

    HWND Control(std::string_view name) { return Window.ClientArea().Control(name); }

    static std::string Text(HWND window) {
        // One character more than the reported length leaves room for the terminator.
        // GetWindowTextW returns the count without it, so the second resize cuts it off again.
        std::wstring text(GetWindowTextLengthW(window) + 1, L'\0');
        text.resize(GetWindowTextW(window, text.data(), static_cast<int>(text.size())));
        return Utf8Text(text);
    }

    std::string WriteDat(const std::string& name) { return WriteImage(Temp.File(name)); }

    // Drops the files on the window as the shell does.
    void Drop(const std::vector<std::string>& files) {
        // Each name ends with a null and the list with one more: files a and b become a, null, b,
        // null, null.
        std::wstring list;
        for (const std::string& file : files) list += WideText(file) + L'\0';
        list += L'\0';
        const size_t size = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
        // GHND gives movable memory filled with zeros, so the DROPFILES fields not set below are
        // zero.
        HGLOBAL memory = GlobalAlloc(GHND, size);
        auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
        // The offset of the list from the start of the structure; the names follow it directly, as
        // UTF-16.
        drop->pFiles = sizeof(DROPFILES);
        drop->fWide = TRUE;
        std::memcpy(drop + 1, list.data(), list.size() * sizeof(wchar_t));
        GlobalUnlock(memory);
        // SendMessageW returns after the window has handled the drop, so a test can check the
        // result at once. The block is not freed here: by the rules of WM_DROPFILES that falls to
        // the receiver, through DragFinish.
        SendMessageW(Window.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
    }

    // The order of the members matters: Ini needs a path from Temp, and Engine takes references to
    // Pump, Port and Window.
    TTempDir Temp{"kv-window"};
    TIniFile Ini{Temp.File("kalvera-update.ini")};
    TVirtualPump Pump;
    TRecordingPort Port;
    TUpdateWindow Window{nullptr};
    TUpdateEngine Engine{Pump, Port, Window};
    std::unique_ptr<TFormLife> Life;
    std::vector<std::string> Boxes;
    // Declared last and so destroyed first, while Boxes and Engine still exist.
    const TEngineSubscription Recording = Engine.Subscribe(*this);

private:
    void MessageBox(const TEngineBox& box) override { Boxes.push_back(box.Text); }
};

TEST_F(UpdateWindowTest, EveryControlOfTheLayoutSitsAtItsPlaceInTheWindowFont) {
    wchar_t className[64] = {};
    GetClassNameW(Window.Handle(), className, 64);
    EXPECT_STREQ(className, L"TFrm_KRUpdate");
    EXPECT_EQ(Text(Window.Handle()), " Калвера Update v2.9.1.0");
    RECT form;
    GetWindowRect(Window.Handle(), &form);
    EXPECT_EQ(form.right - form.left, kScale.Px(383));
    EXPECT_EQ(form.bottom - form.top, kScale.Px(541));
    // A layout pixel at the scale: exact at a whole factor, the nearest device pixel otherwise.
    const double s = kScale.Dpi() / double(TScale::BaseDpi);
    const double slack = kScale.Whole() ? 0 : 0.5;

    const TControlLayout& panel = TMainLayout::Control("MainPanel");
    for (const TControlLayout& c : TMainLayout::Controls()) {
        SCOPED_TRACE(std::string(c.Name));
        HWND control = Control(c.Name);
        ASSERT_NE(control, nullptr);
        const bool onPanel = c.Parent == lpMainPanel;
        const int left = 5 + (onPanel ? panel.Place.Left : 0) + c.Place.Left;
        const int top = 29 + (onPanel ? panel.Place.Top : 0) + c.Place.Top;
        RECT r;
        GetWindowRect(control, &r);
        EXPECT_NEAR(r.left - form.left, left * s, slack);
        EXPECT_NEAR(r.top - form.top, top * s, slack);
        if (c.Place.Width >= 0) {
            EXPECT_NEAR(r.right - r.left, c.Place.Width * s, slack);
        }
        if (c.Place.Height >= 0) {
            EXPECT_NEAR(r.bottom - r.top, c.Place.Height * s, slack);
        }
        EXPECT_EQ((GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0, c.Shown);
        if (c.Kind == lkLabel) {
            EXPECT_EQ(Text(control), c.Text);
        }
    }
    // Tab goes through the layout's tab stops in their order.
    std::vector<const TControlLayout*> stops;
    for (const TControlLayout& c : TMainLayout::Controls())
        if (c.TabOrder > 0) stops.push_back(&c);
    std::sort(stops.begin(), stops.end(), [](auto* a, auto* b) { return a->TabOrder < b->TabOrder; });
    for (size_t i = 1; i < stops.size(); ++i)
        EXPECT_EQ(GetNextDlgTabItem(Window.Handle(), Control(stops[i - 1]->Name), FALSE),
                  Control(stops[i]->Name))
            << stops[i]->Name;

    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Control("CommComboBox"), WM_GETFONT, 0, 0)),
               sizeof font, &font);
    EXPECT_EQ(font.lfHeight, kScale.Px(-11));
    EXPECT_EQ(font.lfWeight, FW_BOLD);
}

TEST_F(UpdateWindowTest, TheEnginesStateReachesTheControls) {
    TMainControls& c = Engine.Controls();
    // With the panel off, every control listed below except CancelButton and ExitButton is
    // expected to be disabled.
    c.MainPanel.Enabled = false;
    c.CommComboBox = {{"(COM5)", "(COM7) USB Serial Port"}, 1, "(COM7) USB Serial Port", 1, true};
    c.TreeSelectedNode = 2;
    c.FileNameEdit = "C:\\images\\a.dat";
    c.FileVerLabel = "1.07";
    c.ProgressBar.Visible = true;
    c.MessLabel = {true, true, "Устройство нуждается в обновлении."};
    c.WriteButton = {false, true, "Обновить"};
    c.CancelButton.Visible = true;
    c.ExitButton.Visible = false;
    Engine.ControlsChanged();

    const struct {
        const char* Name;
        const char* Text;  // null: not a text control
        bool Visible;
        bool Enabled;
    } expected[] = {
        {"CommComboBox", nullptr, true, false},
        {"TreeVDevice", nullptr, true, false},
        {"FileNameEdit", "C:\\images\\a.dat", true, false},
        {"FileVerLabel", "1.07", true, false},
        {"ProgressBar", nullptr, true, false},
        {"MessLabel", "Устройство нуждается в обновлении.", true, false},
        {"WriteButton", "Обновить", true, false},
        {"CancelButton", "Отменить", true, true},
        {"ExitButton", "Выход", false, true},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.Name);
        HWND control = Control(e.Name);
        if (e.Text) {
            EXPECT_EQ(Text(control), e.Text);
        }
        EXPECT_EQ(IsWindowVisible(control) != FALSE, e.Visible);
        // IsWindowEnabled looks at the control's own state, so disabling only its parent would not
        // pass.
        EXPECT_EQ(IsWindowEnabled(control) != FALSE, e.Enabled);
    }
    HWND ports = Control("CommComboBox");
    EXPECT_EQ(SendMessageW(ports, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageW(ports, CB_GETCURSEL, 0, 0), 1);
    TVITEMW item{};
    item.mask = TVIF_PARAM;
    // The selected item must carry the engine's node number in its lParam. With nothing selected
    // the handle is null and TreeView_GetItem fails.
    item.hItem = TreeView_GetSelection(Control("TreeVDevice"));
    ASSERT_TRUE(TreeView_GetItem(Control("TreeVDevice"), &item));
    EXPECT_EQ(item.lParam, 2);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(UpdateWindowTest, ADropIsTakenOnlyAsOneFirmwareFileWhileNoRunIsOn) {
    const std::string image = WriteDat("image.DAT");
    const std::string other = WriteDat("other.dat");
    // The same contents as the other two, so only the name can be the reason to refuse it.
    const std::string renamed = WriteDat("image.bin");
    const struct {
        const char* Name;
        std::vector<std::string> Files;
        bool RunOn;
        bool Taken;
    } cases[] = {
        {.Name = "one .dat, any case", .Files = {image}, .RunOn = false, .Taken = true},
        {.Name = "not a .dat", .Files = {renamed}, .RunOn = false, .Taken = false},
        {.Name = "two files", .Files = {image, other}, .RunOn = false, .Taken = false},
        {.Name = "during a run", .Files = {image}, .RunOn = true, .Taken = false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Emptied before each case, so that a file taken earlier cannot pass for this one.
        Engine.SetFileNameText("");
        // No run is started; a disabled main panel stands for one.
        Engine.Controls().MainPanel.Enabled = !c.RunOn;
        Engine.ControlsChanged();
        Drop(c.Files);
        EXPECT_EQ(Engine.Controls().FileNameEdit, c.Taken ? image : "");
        EXPECT_EQ(Text(Control("FileNameEdit")), Engine.Controls().FileNameEdit);
    }
    // The refused drops must be silent too.
    EXPECT_TRUE(Boxes.empty());
}

// The session's end meets a run just started (the wake byte out, its reply awaited).
class SessionEndTest : public UpdateWindowTest {
protected:
    void StartRun() {
        ASSERT_TRUE(Engine.SelectKind(0));
        ASSERT_TRUE(Engine.SelectFile(WriteDat("image.dat")));
        ASSERT_TRUE(Engine.Start());
        Port.Written.clear();
    }

    LRESULT Query() { return SendMessageW(Window.Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF); }

    // Dispatches the close requests posted to the window; how many there were.
    int DispatchCloses() {
        const HWND window = Window.Handle();
        int closes = 0;
        MSG msg;
        while (PeekMessageW(&msg, window, WM_CLOSE, WM_CLOSE, PM_REMOVE)) {
            ++closes;
            DispatchMessageW(&msg);
        }
        return closes;
    }

    static constexpr const char* Reason = "Идёт обновление устройства. Программа прервёт его и закроется.";
    const std::vector<uint8_t> SignOff{0x57};
};

TEST_F(SessionEndTest, AQueryDuringARunIsRefusedWithTheReasonAndClosesOnceAfterTheSignOff) {
    EXPECT_EQ(Query(), TRUE);
    EXPECT_EQ(Window.SessionEndReason(), "");
    StartRun();
    EXPECT_EQ(Query(), FALSE);
    EXPECT_EQ(Query(), FALSE);
    EXPECT_EQ(Window.SessionEndReason(), Reason);
    // A second close request would close at once, before the device signed off.
    EXPECT_EQ(DispatchCloses(), 1);
    EXPECT_EQ(Port.Written, SignOff);
    EXPECT_FALSE(Window.Closed());

    Pump.RunUntilIdle();  // the sign-off's time-out and the wind-up
    EXPECT_EQ(Window.SessionEndReason(), "");
    EXPECT_EQ(DispatchCloses(), 1);
    EXPECT_TRUE(Window.Closed());
}

TEST_F(SessionEndTest, AForcedEndLetsTheWindowGoOnlyOnceTheRunHasSignedOffAndWoundUp) {
    StartRun();
    std::vector<uint8_t> writtenAtEnd;
    bool portOpenAtEnd = true;
    Window.OnSessionEnd = [&] {
        writtenAtEnd = Port.Written;
        portOpenAtEnd = Port.IsOpen();
    };
    SendMessageW(Window.Handle(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    EXPECT_EQ(writtenAtEnd, SignOff);
    EXPECT_FALSE(portOpenAtEnd);
    EXPECT_EQ(Engine.State(), usIdle);
    EXPECT_TRUE(Window.Closed());
}

// The window over the simulator's device in virtual time, its run brought to the first block.
class SimDeviceWindowTest : public ::testing::Test {
protected:
    explicit SimDeviceWindowTest(std::vector<std::string> simArgs)
        : Device{ParseSimArgs(std::move(simArgs)).Scenario} {
        Life = std::make_unique<TFormLife>(Engine, Window, Ini, OnePort());
        Window.Attach(Engine, Pump, *Life);
        Port.SetDeviceNumber(5);
    }

    void StartWrite() {
        ASSERT_TRUE(Engine.SelectKind(0));
        ASSERT_TRUE(Engine.SelectFile(WriteImage(Temp.File("image.dat"))));
        ASSERT_TRUE(Engine.Start());
        ASSERT_TRUE(Pump.RunUntil([&] { return Engine.AwaitsConfirmation(); }, 10000));
        ASSERT_TRUE(Engine.Confirm());
        ASSERT_TRUE(Pump.RunUntil([&] { return Engine.State() == usWriteBlock; }, 10000));
    }

    TTempDir Temp{"kv-window-sim"};
    TIniFile Ini{Temp.File("kalvera-update.ini")};
    TVirtualPump Pump;
    TDeviceModel Device;
    TSimPort Port{Pump, &Device};
    TUpdateWindow Window{nullptr};
    TUpdateEngine Engine{Pump, Port, Window};
    std::unique_ptr<TFormLife> Life;
};

// The device takes the write's first block and answers nothing from then on.
class SilentDeviceTest : public SimDeviceWindowTest {
protected:
    SilentDeviceTest() : SimDeviceWindowTest({"--family", "6", "--fault", "silent:3"}) {}
};

TEST_F(SilentDeviceTest, AForcedEndSendsTheResetToADeviceThatNeverAnswersItsBlock) {
    StartWrite();
    size_t signOffsAtEnd = 0;
    Window.OnSessionEnd = [&] { signOffsAtEnd = Device.SignOffs(); };
    SendMessageW(Window.Handle(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    EXPECT_EQ(signOffsAtEnd, 1u);
    EXPECT_FALSE(Port.IsOpen());
    EXPECT_TRUE(Window.Closed());
}

class AnsweringDeviceTest : public SimDeviceWindowTest {
protected:
    AnsweringDeviceTest() : SimDeviceWindowTest({"--family", "6"}) {}
};

// The session's end reaches the window inside the receive handler's settle wait, under the
// first block's acknowledgement: the run below cannot wind up until the window has answered,
// but the block's time-out, which runs there too, still puts the reset on the line before the
// window lets the port go.
TEST_F(AnsweringDeviceTest, ASessionEndInsideTheSettleWaitStillSignsOffBeforeThePortCloses) {
    StartWrite();
    const auto handler = Port.OnRxD;
    bool posted = false, sentInTheWait = false;
    Port.OnRxD = [&](TSerialPort& sender, int32_t count) {
        if (!std::exchange(posted, true))
            Pump.Post([&] {
                sentInTheWait = Engine.HandlerDepth() > 0;
                SendMessageW(Window.Handle(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
            });
        handler(sender, count);
    };
    size_t signOffsAtEnd = 0;
    bool openAtEnd = false;
    Window.OnSessionEnd = [&] {
        signOffsAtEnd = Device.SignOffs();
        openAtEnd = Port.IsOpen();
    };
    ASSERT_TRUE(Pump.RunUntil([&] { return Window.Closed(); }, 10000));
    EXPECT_TRUE(sentInTheWait);
    EXPECT_EQ(signOffsAtEnd, 1u);
    EXPECT_TRUE(openAtEnd);
}

void CloseBox(const wchar_t* caption) {
    if (HWND box = FindWindowW(L"#32770", caption)) PostMessageW(box, WM_COMMAND, IDOK, 0);
}

// The engine's timers (time-outs, the wind-up) and the serial thread's hand-overs go on under
// a box, as under the Qt window's: here a timer of the pump closes the box. Should the pump
// stand still, a watchdog closes it after five seconds, and the test fails instead of hanging.
TEST(ModalLoop, ThePumpRunsUnderABox) {
    TWaitPump pump;
    SetModalLoopPump(&pump);
    bool fired = false;
    const auto timer = pump.CreateTimer();
    timer->OnTimer = [&] {
        fired = true;
        timer->SetEnabled(false);
        CloseBox(L"Ошибка");
    };
    timer->SetInterval(100);
    timer->SetEnabled(true);
    HANDLE closed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread watchdog([closed] {
        if (WaitForSingleObject(closed, 5000) == WAIT_TIMEOUT) CloseBox(L"Ошибка");
    });
    ShowWinMessageBox(nullptr, {"Проверка", "Ошибка", mbkError});
    SetEvent(closed);
    watchdog.join();
    CloseHandle(closed);
    SetModalLoopPump(nullptr);
    EXPECT_TRUE(fired);
}

}  // namespace
}  // namespace kv::test
