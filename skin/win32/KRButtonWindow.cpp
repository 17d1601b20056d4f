#include "skin/win32/KRButtonWindow.h"

#include "platform/win32/WideText.h"
#include "skin/draw/KR_BTN_Paint.h"
#include "skin/win32/KRDib.h"
#include "skin/win32/KRSystem.h"
#include "skin/win32/WindowObject.h"

namespace kv {

namespace {

constexpr wchar_t kClassName[] = L"TKRButton";

bool RegisterButtonClass(WNDPROC procedure) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    // A class name can be registered only once per module, so later buttons reuse the first
    // registration instead of failing.
    if (GetClassInfoExW(GetModuleHandleW(nullptr), kClassName, &existing)) return true;
    WNDCLASSEXW type{};
    type.cbSize = sizeof(type);
    // Without this style the second press of a double click would arrive as a plain WM_LBUTTONDOWN
    // and click again.
    type.style = CS_DBLCLKS;
    type.lpfnWndProc = procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    type.lpszClassName = kClassName;
    return RegisterClassExW(&type) != 0;
}

bool ModifierHeld() {
    // A held key sets the top bit of its SHORT, which makes it negative, and the OR keeps that bit
    // from whichever of the three has it. The toggle state sits in the lowest bit and does not
    // count.
    return (GetKeyState(VK_SHIFT) | GetKeyState(VK_CONTROL) | GetKeyState(VK_MENU)) < 0;
}

bool IsPressKey(WPARAM key) { return key == VK_SPACE || key == VK_RETURN; }

// The button as the main window sets it up: the default scheme on the button face.
TButtonFace FaceOf(bool enabled, bool down, bool focused, int width, int height) {
    TButtonFace face;
    face.Width = width;
    face.Height = height;
    face.Enabled = enabled;
    face.Down = down;
    face.Focused = enabled && focused;
    face.ColorParent = clBtnFace;
    face.Alignment = taCenter;
    face.KindFont = bfNone;
    // The same depth test as in Paint, so the ramp is filled whenever the rich look is drawn.
    if (IsHighColor(ScreenColorDepth())) {
        const TButtonScheme& scheme = ButtonScheme(ctDefault);
        face.ShadowColor = scheme.Dark;
        face.FaceColors = BuildColorRamp(scheme.Light, scheme.Middle, scheme.Dark);
    }
    return face;
}

}  // namespace

TKRButtonWindow::~TKRButtonWindow() {
    if (!FHandle) return;
    // The link to this object is cut before DestroyWindow, which sends further messages to the
    // window while the destructor is still running.
    SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0);
    DestroyWindow(FHandle);
}

bool TKRButtonWindow::Create(HWND parent, int id, const RECT& place, const std::string& captionUtf8) {
    // A second call leaves the existing window alone and returns true; a failed class registration
    // returns false.
    if (FHandle || !RegisterButtonClass(&WindowProc)) return FHandle != nullptr;
    FCaption = captionUtf8;
    // `this` travels as the creation parameter and reaches the procedure with WM_NCCREATE, while
    // CreateWindowExW is still running. A place of 10, 10, 90, 35 gives a window of 80 x 25.
    const HWND window = CreateWindowExW(
        0, kClassName, WideText(captionUtf8).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
        place.left, place.top, place.right - place.left, place.bottom - place.top, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), this);
    return window != nullptr;
}

void TKRButtonWindow::SetCaption(const std::string& utf8) {
    if (utf8 == FCaption) return;
    FCaption = utf8;
    // Paint draws from FCaption; the window text is kept in step for those who ask the window for
    // it.
    if (FHandle) SetWindowTextW(FHandle, WideText(utf8).c_str());
    Redraw();
}

bool TKRButtonWindow::Enabled() const { return FHandle && IsWindowEnabled(FHandle); }

void TKRButtonWindow::SetEnabled(bool value) {
    if (FHandle) EnableWindow(FHandle, value);
}

void TKRButtonWindow::SetVisible(bool value) {
    // SW_SHOWNA shows the button without activating it.
    if (FHandle) ShowWindow(FHandle, value ? SW_SHOWNA : SW_HIDE);
}

TScale TKRButtonWindow::Scale() const { return WindowScale(FHandle); }

void TKRButtonWindow::Redraw() {
    if (FHandle) InvalidateRect(FHandle, nullptr, FALSE);
}

void TKRButtonWindow::Press() {
    FDown = true;
    Redraw();
}

void TKRButtonWindow::Lift() {
    FDown = false;
    Redraw();
}

// A copy runs, so the handler may replace itself; the button may be gone when it returns.
void TKRButtonWindow::Click() {
    if (const auto handler = OnClick) handler();
}

LRESULT CALLBACK TKRButtonWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    auto* button = WindowObject(window, message, lParam, &TKRButtonWindow::FHandle);
    if (!button) return DefWindowProcW(window, message, wParam, lParam);
    // The last message a window receives, also when its parent destroys it, so window and object
    // part here.
    if (message == WM_NCDESTROY) {
        ForgetWindowObject(window, button, &TKRButtonWindow::FHandle);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return button->Message(message, wParam, lParam);
}

LRESULT TKRButtonWindow::Message(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: return PaintMessage(FHandle, [this](HDC dc) { Paint(dc); });
    // Reports the background as erased: the picture arrives in one piece from the canvas, and
    // erasing first would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
        FFont = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) Redraw();
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(FFont);
    // Enter and Space are the button's own, also inside a dialog's key handling.
    case WM_GETDLGCODE: {
        // lParam is null for a general query and points to the message when the dialog manager
        // asks about one key. Claiming Enter keeps the dialog from giving it to its default
        // button.
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        if (key && key->message == WM_KEYDOWN && IsPressKey(key->wParam)) return DLGC_WANTMESSAGE;
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    }
    case WM_LBUTTONDOWN:
        FClicked = true;
        [[fallthrough]];
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        // A double click arrives as down, up, double click, up: the first release clicks, the
        // second only lifts the button.
        if (message == WM_LBUTTONDBLCLK) FClicked = false;
        // With the capture the release comes here even when the pointer has left the button, which
        // would otherwise stay down.
        SetCapture(FHandle);
        Press();
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
        // Under capture the pointer may be left of or above the button, so the halves are read as
        // signed: 0xFFFB is -5.
        const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        RECT client{};
        GetClientRect(FHandle, &client);
        const bool click = message == WM_LBUTTONUP && FClicked && PtInRect(&client, at);
        // The release of whichever button ends the pending click: left down, right down, right up,
        // left up raises none.
        FClicked = false;
        // Lifting comes before ReleaseCapture, which sends WM_CAPTURECHANGED at once; with FDown
        // already false that case does nothing. Click comes last because its handler may destroy
        // the button.
        Lift();
        if (GetCapture() == FHandle) ReleaseCapture();
        if (click) Click();
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Another window took the capture, so the release will not come here and the press is
        // dropped. Capturing again for a second mouse button names this same window and must not
        // lift it.
        if (FDown && reinterpret_cast<HWND>(lParam) != FHandle) {
            FClicked = false;
            Lift();
        }
        return 0;
    case WM_KEYDOWN:
        if (!IsPressKey(wParam) || ModifierHeld()) break;
        {
            // The handler may destroy the window or this object, so the handle is kept in a local
            // and the window's user data is compared with the bare pointer value. Press runs only
            // if both still belong together.
            const HWND window = FHandle;
            Click();
            if (IsWindow(window) && GetWindowLongPtrW(window, GWLP_USERDATA) ==
                                        reinterpret_cast<LONG_PTR>(this))
                Press();
        }
        return 0;
    case WM_KEYUP:
        if (!IsPressKey(wParam) || ModifierHeld()) break;
        Lift();
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        FFocused = message == WM_SETFOCUS;
        Redraw();
        return 0;
    case WM_ENABLE:
        // Disabling a window does not send it WM_KILLFOCUS, so the flag is cleared here.
        if (!wParam) FFocused = false;
        Redraw();
        return 0;
    default: break;
    }
    return DefWindowProcW(FHandle, message, wParam, lParam);
}

// The face at 100 %, enlarged to the scale; the caption over it in the window's font; then the
// rim of an enabled button, laid over the caption as the kit orders it.
void TKRButtonWindow::Paint(HDC target) {
    RECT client{};
    GetClientRect(FHandle, &client);
    const TScale scale = Scale();
    const bool rich = IsHighColor(ScreenColorDepth());
    TButtonFace face = FaceOf(IsWindowEnabled(FHandle) != FALSE, FDown, FFocused,
                              scale.Unscaled(client.right), scale.Unscaled(client.bottom));

    TDibCanvas canvas(target, client.right, client.bottom);
    if (!canvas.Valid()) return;
    // Without a font of its own the button follows its parent's, whatever the parent has now.
    HGDIOBJ font = FFont ? FFont : reinterpret_cast<HFONT>(SendMessageW(GetParent(FHandle), WM_GETFONT, 0, 0));
    const HGDIOBJ oldFont = SelectObject(canvas.DC(), font ? font : GetStockObject(DEFAULT_GUI_FONT));
    const std::wstring caption = WideText(FCaption);
    SIZE text{}, cell{};
    GetTextExtentPoint32W(canvas.DC(), caption.c_str(), static_cast<int>(caption.size()), &text);
    GetTextExtentPoint32W(canvas.DC(), L"W", 1, &cell);
    face.HasCaption = !caption.empty();
    face.CaptionWidth = scale.Unscaled(text.cx);
    face.CaptionHeight = scale.Unscaled(cell.cy);

    const TKRBitmap under = PaintButtonUnderCaption(face, rich);
    TKRBitmap over = under;
    PaintButtonOverCaption(over, face, rich);
    DrawPicture(canvas.DC(), client, under);

    const TPoint at = CaptionOrigin(face);
    const TCaptionStrokes strokes = CaptionEffect(face, rich);
    SetBkMode(canvas.DC(), TRANSPARENT);
    for (int i = 0; i < strokes.Count; ++i) {
        const TCaptionCopy& copy = strokes.Copies[i];
        SetTextColor(canvas.DC(), ToColorRef(copy.Color));
        TextOutW(canvas.DC(), scale.Px(at.X + copy.Dx), scale.Px(at.Y + copy.Dy), caption.c_str(),
                 static_cast<int>(caption.size()));
    }
    SelectObject(canvas.DC(), oldFont);

    // The rim: the device pixels where the over-caption step changed the picture at the scale.
    const TKRBitmap underShown = ScaledPicture(under, client.right, client.bottom);
    const TKRBitmap overShown = ScaledPicture(over, client.right, client.bottom);
    TKRBitmap shown = canvas.Read();
    for (int y = 0; y < overShown.Height(); ++y)
        for (int x = 0; x < overShown.Width(); ++x)
            if (overShown.At(x, y) != underShown.At(x, y)) shown.Put(x, y, overShown.At(x, y));
    canvas.Load(shown);
    canvas.Draw(target, 0, 0);
}

}  // namespace kv
