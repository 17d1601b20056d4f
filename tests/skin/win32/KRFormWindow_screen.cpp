// The skinned form and push button on a real Win32 desktop (wine on a virtual X screen): what
// reaches the screen is read back and compared with the kit's own pictures, and the caption and
// push buttons are driven with posted mouse and key messages. With KV_SCREEN_DPI set (the
// desktop's dots per inch, as the runner sets them) the process is DPI aware and everything is
// expected at that scale: the kit's pictures enlarged by area (pixel blocks at whole factors),
// every place where the scale puts it.
#include "skin/draw/KRFormPicture.h"
#include "skin/draw/KRFormShape.h"
#include "skin/draw/KRScale.h"
#include "skin/draw/KR_BTN_Paint.h"
#include "skin/draw/KR_SBTNC.h"
#include "skin/win32/KRButtonWindow.h"
#include "skin/win32/KRDib.h"
#include "skin/win32/KRFormWindow.h"
#include "skin/win32/KRSystem.h"
#include "platform/win32/WideText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <utility>

namespace kv {
namespace {

constexpr int kWidth = 383, kHeight = 541;
constexpr RECT kButtonPlace{105, 429, 180, 454};  // 75 x 25 on the inner area, at 100 %

// The form under test, as the window builds it: the points caption on this texture.
TFormSetup PointsSetup(TInvoiceTexture texture) {
    TFormSetup setup;
    setup.ClassName = L"TKRFormTest";
    setup.Width = kWidth;
    setup.Height = kHeight;
    setup.KindCaption = kcPoints;
    setup.Texture = texture;
    return setup;
}

// The kit's picture of the form under test: the points caption with its two buttons.
TFormLook PointsLook() {
    TFormLook look;
    look.Width = kWidth;
    look.Height = kHeight;
    look.Color = clBtnFace;
    look.KindCaption = kcPoints;
    look.VisibleButtons = 2;
    return look;
}

// The desktop's scale; the virtual screen has room for the form at every scale run.
TScale ExpectedScale() {
    const char* dpi = std::getenv("KV_SCREEN_DPI");
    return TScale(dpi ? std::atoi(dpi) : TScale::BaseDpi);
}

// Before any window: a scaled desktop shows a process only that says it knows of scaling.
const bool kDpiAware = ExpectedScale() == TScale() || SetProcessDPIAware();

// The form's picture as it reaches the screen at the scale.
TKRBitmap FormOnScreen(const TKRBitmap& picture, TScale scale) {
    return ScaledPicture(picture, scale.Px(picture.Width()), scale.Px(picture.Height()));
}

RECT Times(RECT r, TScale scale) {
    return {scale.Px(r.left), scale.Px(r.top), scale.Px(r.right), scale.Px(r.bottom)};
}

// The 100 % pixel that the device pixel at `device` enlarges.
int Covered(int device, TScale scale) {
    int pixel = scale.Unscaled(device);
    while (pixel > 0 && scale.Px(pixel) > device) --pixel;
    while (scale.Px(pixel + 1) <= device) ++pixel;
    return pixel;
}

// Lets the windows take and paint every message sent or posted so far.
void Pump() {
    for (int round = 0; round < 5; ++round) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        GdiFlush();
        Sleep(40);
    }
}

TKRBitmap GrabOnce(const RECT& screen) {
    HDC desktop = GetDC(nullptr);
    TDibCanvas canvas(desktop, screen.right - screen.left, screen.bottom - screen.top);
    BitBlt(canvas.DC(), 0, 0, canvas.Width(), canvas.Height(), desktop, screen.left, screen.top,
           SRCCOPY);
    ReleaseDC(nullptr, desktop);
    return canvas.Read();
}

bool SamePixels(const TKRBitmap& a, const TKRBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.At(x, y) != b.At(x, y)) return false;
    return true;
}

// The screen's pixels in `screen` once they have settled: the painting reaches the X server in
// its own time, later on a loaded machine, so two looks a pump apart must agree (for 10 s at
// most, for a picture that never stops changing).
TKRBitmap Grab(const RECT& screen) {
    TKRBitmap last = GrabOnce(screen);
    for (int look = 0; look < 50; ++look) {
        Pump();
        TKRBitmap now = GrabOnce(screen);
        if (SamePixels(now, last)) return now;
        last = std::move(now);
    }
    return last;
}

// The pixels where `shown` differs from `expected` within `area` of both, the first few named.
std::string Differences(const TKRBitmap& shown, const TKRBitmap& expected, const RECT& area,
                        const std::function<bool(int, int)>& skip = nullptr) {
    int count = 0;
    std::ostringstream first;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            if ((skip && skip(x, y)) || shown.At(x, y) == expected.At(x, y)) continue;
            if (++count <= 5)
                first << " (" << x << "," << y << ") " << std::hex << shown.At(x, y) << " not "
                      << expected.At(x, y) << std::dec;
        }
    if (count == 0) return {};
    return std::to_string(count) + " pixels differ:" + first.str();
}

TKRBitmap GlyphPicture(TSysBtnState state, TDesignation role) {
    TKRBitmap picture(21, 21);
    PaintSysGlyph(picture, ctSilver, state, role);
    return picture;
}

TButtonFace ButtonFace(bool down, bool focused) {
    TButtonFace face;
    face.Width = kButtonPlace.right - kButtonPlace.left;
    face.Height = kButtonPlace.bottom - kButtonPlace.top;
    face.Down = down;
    face.Focused = focused;
    const TButtonScheme& scheme = ButtonScheme(ctDefault);
    face.ShadowColor = scheme.Dark;
    face.FaceColors = BuildColorRamp(scheme.Light, scheme.Middle, scheme.Dark);
    return face;
}

// The face with its rim as it reaches the screen in a button of width x height device pixels.
TKRBitmap ButtonPicture(bool down, bool focused, int width, int height) {
    TButtonFace face = ButtonFace(down, focused);
    TKRBitmap picture = PaintButtonUnderCaption(face, true);
    PaintButtonOverCaption(picture, face, true);
    return ScaledPicture(picture, width, height);
}

LPARAM At(POINT p) { return MAKELPARAM(p.x, p.y); }
POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The form with what its system menu offered when it opened; the menu is closed by a timer.
class TMenuWatchingForm : public TKRFormWindow {
public:
    using TKRFormWindow::TKRFormWindow;
    std::vector<std::string> MenuItems;  // text, or "-", with " (disabled)" where so
    int ScaleChanges = 0;

protected:
    void ScaleChanged() override { ++ScaleChanges; }

    bool HandleMessage(UINT message, WPARAM wParam, LPARAM, LRESULT&) override {
        if (message != WM_INITMENUPOPUP) return false;
        const auto menu = reinterpret_cast<HMENU>(wParam);
        MenuItems.clear();
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
            wchar_t text[64] = {};
            GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
            MenuItems.push_back((state & MF_SEPARATOR) ? "-"
                                : Utf8Text(text) + ((state & MF_GRAYED) ? " (disabled)" : ""));
        }
        return false;
    }
};

class TFormOnScreen : public testing::Test {
protected:
    static void SetUpTestSuite() {
        TFormSetup setup = PointsSetup(itNone);
        setup.Icon = LoadIconW(nullptr, IDI_APPLICATION);
        Form = std::make_unique<TMenuWatchingForm>(setup);
        ASSERT_TRUE(Form->Create());
        S = Form->Scale();
        ASSERT_EQ(S.Dpi(), ExpectedScale().Dpi());
        Form->OnCloseQuery = [] {
            ++CloseQueries;
            CapturedInQuery |= GetCapture() != nullptr;
            return false;
        };
        GetWindowRect(Form->Handle(), &Place);
        Desktop = Grab(Place);

        const POINT inner = Form->InnerOrigin();
        RECT place = Times(kButtonPlace, S);
        OffsetRect(&place, inner.x, inner.y);
        for (int i = 0; i < 2; ++i) {
            Buttons[i] = std::make_unique<TKRButtonWindow>();
            ASSERT_TRUE(Buttons[i]->Create(Form->Handle(), 100 + i, place, ""));
            Buttons[i]->OnClick = [i] { ++Clicks[i]; };
            OffsetRect(&place, 0, S.Px(40));
        }
        // Another window to take the activation from the form; it lies clear of the form.
        Other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr,
                                nullptr, nullptr, nullptr);
        ShowWindow(Form->Handle(), SW_SHOW);
        Activate(Form->Handle());
    }

    static void TearDownTestSuite() {
        Buttons[0].reset();
        Buttons[1].reset();
        Form.reset();
        DestroyWindow(Other);
    }

    void SetUp() override {
        Activate(Form->Handle());
        SetFocus(Form->Handle());
        CloseQueries = 0;
        Clicks[0] = Clicks[1] = 0;
    }

    static void Activate(HWND window) {
        SetForegroundWindow(window);
        SetActiveWindow(window);
        Pump();
    }

    static TKRBitmap Shown() { return Grab(Place); }

    // The button's place in the form's picture.
    static RECT ButtonInForm(int index) {
        RECT r;
        GetWindowRect(Buttons[index]->Handle(), &r);
        OffsetRect(&r, -Place.left, -Place.top);
        return r;
    }

    static TKRBitmap ButtonShown(int index) {
        RECT r;
        GetWindowRect(Buttons[index]->Handle(), &r);
        return Grab(r);
    }

    // What the first button should show, and where to compare it.
    static TKRBitmap ButtonExpected(bool down, bool focused) {
        const RECT r = ButtonInForm(0);
        return ButtonPicture(down, focused, r.right - r.left, r.bottom - r.top);
    }
    static RECT ButtonArea() {
        const RECT r = ButtonInForm(0);
        return {0, 0, r.right - r.left, r.bottom - r.top};
    }

    static void Post(HWND window, UINT message, WPARAM keys, POINT at) {
        PostMessageW(window, message, keys, At(at));
    }

    static inline std::unique_ptr<TMenuWatchingForm> Form;
    static inline std::unique_ptr<TKRButtonWindow> Buttons[2];
    static inline HWND Other = nullptr;
    static inline RECT Place{};
    static inline TScale S;
    static inline TKRBitmap Desktop;
    static inline int CloseQueries = 0;
    static inline bool CapturedInQuery = false;
    static inline int Clicks[2] = {0, 0};
};

// The whole window against the kit's picture of the same look with its caption buttons in the
// state of the look; outside the rounded shape the desktop stays as it was.
TEST_F(TFormOnScreen, ShowsTheKitPictureInsideItsShapeActiveAndInactive) {
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        Activate(active ? Form->Handle() : Other);
        ASSERT_EQ(Form->ActiveLook(), active);
        TFormLook look = PointsLook();
        look.Active = active;
        TKRBitmap picture = PaintFormPicture(look);
        const TSysBtnState state = active ? sbsNormal : sbsDisabled;
        Blit(picture, 331, 5, GlyphPicture(state, dMinimize));
        Blit(picture, 354, 5, GlyphPicture(state, dClose));
        TKRBitmap expected = FormOnScreen(picture, S);
        for (int y = 0; y < expected.Height(); ++y)
            for (int x = 0; x < expected.Width(); ++x)
                if (!InRoundedWindow(kWidth, kHeight, Covered(x, S), Covered(y, S)))
                    expected.Put(x, y, Desktop.At(x, y));
        const RECT buttons[2] = {ButtonInForm(0), ButtonInForm(1)};
        const RECT icon = Form->IconRect();
        auto onButton = [&](int x, int y) {
            return PtInRect(&buttons[0], {x, y}) || PtInRect(&buttons[1], {x, y}) ||
                   PtInRect(&icon, {x, y});
        };
        EXPECT_EQ(Differences(Shown(), expected, Times({0, 0, kWidth, kHeight}, S), onButton), "");
    }
}

TEST_F(TFormOnScreen, DrawsTheIconAndTheCaptionTextOverTheBand) {
    const TKRBitmap without = Shown();
    const TFormLook look = PointsLook();
    EXPECT_NE(Differences(without, FormOnScreen(PaintFormPicture(look), S), Form->IconRect()), "");
    Form->SetCaption("Калвера");
    Pump();
    EXPECT_NE(Differences(Shown(), without, Times({24, 5, 150, 24}, S)), "");
    Form->SetCaption("");
    Pump();
}

// The system moves the window by what answers HTCAPTION: the caption, not its buttons.
TEST_F(TFormOnScreen, CaptionOutsideItsButtonsIsTheSystemsMoveHandle) {
    struct TCase {
        const char* Name;
        POINT At;  // at 100 %, in the window
        LRESULT Hit;
    };
    for (const TCase& c : {TCase{.Name = "caption", .At = {150, 14}, .Hit = HTCAPTION},
                           TCase{.Name = "close button", .At = {364, 15}, .Hit = HTCLIENT},
                           TCase{.Name = "minimize button", .At = {341, 15}, .Hit = HTCLIENT},
                           TCase{.Name = "inner area", .At = {150, 200}, .Hit = HTCLIENT}}) {
        SCOPED_TRACE(c.Name);
        const LPARAM at = MAKELPARAM(Place.left + S.Px(c.At.x), Place.top + S.Px(c.At.y));
        EXPECT_EQ(SendMessageW(Form->Handle(), WM_NCHITTEST, 0, at), c.Hit);
    }
}

TEST_F(TFormOnScreen, CaptionButtonActsOnlyOnAReleaseOverIt) {
    const RECT close = Form->ButtonRect(dClose);
    ASSERT_EQ(close.left, S.Px(354));
    ASSERT_EQ(close.top, S.Px(5));
    const POINT on = Centre(close);
    const POINT off{on.x - S.Px(60), on.y};
    const POINT below{on.x, S.Px(200)};
    struct TStep {
        UINT Message;
        POINT Where;
    };
    struct TCase {
        const char* Name;
        std::vector<TStep> Steps;
        int Closes;
    };
    const TCase cases[] = {
        {.Name = "released over it", .Steps = {{WM_LBUTTONDOWN, on}, {WM_LBUTTONUP, on}}, .Closes = 1},
        {.Name = "moved off and released off",
         .Steps = {{WM_LBUTTONDOWN, on}, {WM_MOUSEMOVE, off}, {WM_LBUTTONUP, off}},
         .Closes = 0},
        {.Name = "moved off and back",
         .Steps = {{WM_LBUTTONDOWN, on}, {WM_MOUSEMOVE, off}, {WM_MOUSEMOVE, on}, {WM_LBUTTONUP, on}},
         .Closes = 1},
        {.Name = "pressed elsewhere", .Steps = {{WM_LBUTTONDOWN, below}, {WM_LBUTTONUP, on}}, .Closes = 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        CloseQueries = 0;
        for (const TStep& step : c.Steps) {
            Post(Form->Handle(), step.Message, step.Message == WM_LBUTTONUP ? 0 : MK_LBUTTON, step.Where);
            Pump();
        }
        EXPECT_EQ(CloseQueries, c.Closes);
        EXPECT_FALSE(CapturedInQuery);  // a box the query opens gets the mouse
        EXPECT_EQ(GetCapture(), nullptr);
    }
    // Held down and moved off, the button keeps its pressed picture until the release.
    Post(Form->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, on);
    Post(Form->Handle(), WM_MOUSEMOVE, MK_LBUTTON, off);
    Pump();
    TKRBitmap pressed = PaintFormPicture(PointsLook());
    Blit(pressed, 331, 5, GlyphPicture(sbsNormal, dMinimize));
    Blit(pressed, 354, 5, GlyphPicture(sbsPressed, dClose));
    EXPECT_EQ(Differences(Shown(), FormOnScreen(pressed, S), close), "");
    Post(Form->Handle(), WM_LBUTTONUP, 0, off);
    Pump();
    EXPECT_EQ(CloseQueries, 0);
    EXPECT_TRUE(IsWindow(Form->Handle()));
}

TEST_F(TFormOnScreen, PushButtonShowsTheKitFaceAndClicksOnAReleaseOverIt) {
    const HWND button = Buttons[0]->Handle();
    EXPECT_EQ(Differences(ButtonShown(0), ButtonExpected(false, false), ButtonArea()), "");

    Post(button, WM_LBUTTONDOWN, MK_LBUTTON, {10, 10});
    Pump();
    EXPECT_TRUE(Buttons[0]->Down());
    EXPECT_EQ(Differences(ButtonShown(0), ButtonExpected(true, false), ButtonArea()), "");
    Post(button, WM_LBUTTONUP, 0, {10, 100});
    Pump();
    EXPECT_FALSE(Buttons[0]->Down());
    EXPECT_EQ(Clicks[0], 0);

    Post(button, WM_LBUTTONDOWN, MK_LBUTTON, {10, 10});
    Post(button, WM_LBUTTONUP, 0, {12, 12});
    Pump();
    EXPECT_EQ(Clicks[0], 1);
    EXPECT_NE(GetFocus(), button);  // a press does not take the focus
}

TEST_F(TFormOnScreen, PushButtonTakesTabAndSpace) {
    SetFocus(Buttons[0]->Handle());
    Pump();
    EXPECT_TRUE(Buttons[0]->Focused());
    EXPECT_EQ(Differences(ButtonShown(0), ButtonExpected(false, true), ButtonArea()), "");

    MSG tab{Buttons[0]->Handle(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_TRUE(IsDialogMessageW(Form->Handle(), &tab));
    Pump();
    EXPECT_EQ(GetFocus(), Buttons[1]->Handle());

    MSG space{Buttons[1]->Handle(), WM_KEYDOWN, VK_SPACE, 0, 0, {}};
    IsDialogMessageW(Form->Handle(), &space);
    EXPECT_EQ(Clicks[1], 1);
    EXPECT_TRUE(Buttons[1]->Down());
    PostMessageW(Buttons[1]->Handle(), WM_KEYUP, VK_SPACE, 0);
    Pump();
    EXPECT_FALSE(Buttons[1]->Down());
    EXPECT_EQ(Clicks[1], 1);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// A release over the icon, of either mouse button, opens the form's own menu.
TEST_F(TFormOnScreen, IconOpensTheSystemMenu) {
    const POINT icon = Centre(Form->IconRect());
    for (const UINT release : {WM_LBUTTONUP, WM_RBUTTONUP}) {
        SCOPED_TRACE(release == WM_LBUTTONUP ? "left" : "right");
        Form->MenuItems.clear();
        const UINT_PTR timer = SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });
        Post(Form->Handle(), release, 0, icon);
        Pump();
        KillTimer(nullptr, timer);
        EXPECT_EQ(Form->MenuItems, (std::vector<std::string>{"&Восстановить (disabled)", "&Свернуть", "-",
                                                             "&Закрыть   ALt + F4"}));
    }
}

// Moved to a monitor of another scale, the form tells the system its size there and takes the
// rectangle the system then suggests; where that scale would not fit the work area, the largest
// step that does, kept on the work area. Then back.
TEST_F(TFormOnScreen, FollowsTheMonitorsScale) {
    constexpr UINT kGetDpiScaledSize = 0x02E4;  // WM_GETDPISCALEDSIZE
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    struct TCase {
        const char* Name;
        int Dpi;
        int Taken;
    };
    // On the 1600 x 1200 screen the form is 1623 high at 300 %, 1082 at 200 %.
    const TCase cases[] = {
        {.Name = "150 %", .Dpi = 144, .Taken = 144},
        {.Name = "300 % does not fit: 200 %", .Dpi = 288, .Taken = 192},
        {.Name = "back", .Dpi = S.Dpi(), .Taken = S.Dpi()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TScale asked(c.Dpi), taken(c.Taken), before = Form->Scale();
        SIZE size{};
        ASSERT_TRUE(SendMessageW(Form->Handle(), kGetDpiScaledSize, c.Dpi, reinterpret_cast<LPARAM>(&size)));
        EXPECT_EQ(size.cx, asked.Px(kWidth));
        EXPECT_EQ(size.cy, asked.Px(kHeight));
        RECT suggested{Place.left, Place.top, Place.left + size.cx, Place.top + size.cy};
        const int changes = Form->ScaleChanges;
        SendMessageW(Form->Handle(), WM_DPICHANGED, MAKEWPARAM(c.Dpi, c.Dpi), reinterpret_cast<LPARAM>(&suggested));
        Pump();
        EXPECT_EQ(Form->Scale().Dpi(), c.Taken);
        EXPECT_EQ(Form->ScaleChanges, changes + (taken == before ? 0 : 1));
        RECT now;
        GetWindowRect(Form->Handle(), &now);
        EXPECT_EQ(now.right - now.left, taken.Px(kWidth));
        EXPECT_EQ(now.bottom - now.top, taken.Px(kHeight));
        if (c.Taken == c.Dpi) {
            EXPECT_TRUE(EqualRect(&now, &suggested));
        } else {
            EXPECT_GE(now.top, work.top);
            EXPECT_LE(now.bottom, work.bottom);
        }
        EXPECT_EQ(Form->InnerOrigin().x, taken.Px(5));
        EXPECT_EQ(Form->InnerOrigin().y, taken.Px(29));
        EXPECT_EQ(Form->ButtonRect(dClose).left, taken.Px(354));
        // The region follows: the corner's first cut pixel of the top row lies outside.
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(GetWindowRgn(Form->Handle(), region), ERROR);
        EXPECT_FALSE(PtInRegion(region, taken.Px(5) - 1, 0));
        EXPECT_TRUE(PtInRegion(region, taken.Px(5), 0));
        EXPECT_TRUE(PtInRegion(region, taken.Px(kWidth) - 1, taken.Px(kHeight) - 1));
        DeleteObject(region);
    }
}

// The minimize button's command is the system's: the window is minimized and the form hears
// of it; the system menu's Restore brings it back.
TEST_F(TFormOnScreen, MinimizeButtonMinimizesTheWindow) {
    int minimized = 0;
    Form->OnMinimize = [&minimized] { ++minimized; };
    const POINT on = Centre(Form->ButtonRect(dMinimize));
    Post(Form->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, on);
    Post(Form->Handle(), WM_LBUTTONUP, 0, on);
    Pump();
    EXPECT_TRUE(IsIconic(Form->Handle()));
    EXPECT_EQ(minimized, 1);
    Form->OnMinimize = nullptr;
    ShowWindow(Form->Handle(), SW_RESTORE);
    Pump();
    EXPECT_FALSE(IsIconic(Form->Handle()));
}

// On a screen of fewer than 16 bits the form is plain: the plain caption and frame, 19 x 19
// buttons, a rectangular window.
TEST_F(TFormOnScreen, PlainOnALowColourScreen) {
    const int depth = ScreenColorDepth();
    SetScreenColorDepthForTest(8);
    TKRFormWindow plain(PointsSetup(itSand));
    ASSERT_TRUE(plain.Create());
    ShowWindow(plain.Handle(), SW_SHOW);
    Activate(plain.Handle());
    EXPECT_FALSE(plain.RichLook());
    EXPECT_EQ(plain.ButtonRect(dClose).left, S.Px(359));
    EXPECT_EQ(plain.ButtonRect(dMinimize).left, S.Px(339));

    TFormLook look = PointsLook();
    look.HighColor = false;
    look.Rich = false;
    look.KindCaption = kcNone;
    TKRBitmap picture = PaintFormPicture(look);
    for (const auto& [role, left] : {std::pair{dMinimize, 339}, std::pair{dClose, 359}}) {
        TKRBitmap glyph(19, 19);
        PaintSysGlyph(glyph, ctNone, sbsNormal, role);
        Blit(picture, left, 5, glyph);
    }
    RECT place;
    GetWindowRect(plain.Handle(), &place);
    EXPECT_EQ(Differences(Grab(place), FormOnScreen(picture, S), Times({0, 0, kWidth, kHeight}, S)), "");
    SetScreenColorDepthForTest(depth);
}

}  // namespace
}  // namespace kv
