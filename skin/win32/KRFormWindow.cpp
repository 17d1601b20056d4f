// TKRFormWindow: set-up, the window procedure, scale, window shape and caption-button layout.
#include "skin/win32/KRFormWindow.h"

#include "platform/win32/WideText.h"
#include "skin/draw/KRFormC.h"
#include "skin/draw/KRFormLayout.h"
#include "skin/draw/KRFormShape.h"
#include "skin/win32/KRSystem.h"
#include "skin/win32/WindowObject.h"

#include <windowsx.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace kv {

namespace {

constexpr int kFrameWidth = 5;
// WM_GETDPISCALEDSIZE: Windows 10 sends it from version 1703 on; the Windows 7 headers the
// build targets do not name it.
constexpr UINT kGetDpiScaledSize = 0x02E4;

bool RegisterFormClass(const std::wstring& name, WNDPROC procedure, HICON icon) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    if (GetClassInfoExW(GetModuleHandleW(nullptr), name.c_str(), &existing)) return true;
    WNDCLASSEXW type{};
    type.cbSize = sizeof(type);
    type.lpfnWndProc = procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.hIcon = icon;
    type.hIconSm = icon;
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    type.lpszClassName = name.c_str();
    return RegisterClassExW(&type) != 0;
}

// The rounded shape at 100 % at the scale: one band per cut row, each edge where the scale puts
// it, then the rest in one piece.
HRGN RoundedRegion(int w, int h, TScale scale) {
    std::vector<RECT> bands;
    int y = 0;
    for (; y < h && (RoundedRowLeftCut(y) || RoundedRowRightCut(y)); ++y)
        bands.push_back({scale.Px(RoundedRowLeftCut(y)), scale.Px(y),
                         scale.Px(w - RoundedRowRightCut(y)), scale.Px(y + 1)});
    if (y < h) bands.push_back({0, scale.Px(y), scale.Px(w), scale.Px(h)});
    std::vector<char> data(sizeof(RGNDATAHEADER) + bands.size() * sizeof(RECT));
    auto* region = reinterpret_cast<RGNDATA*>(data.data());
    region->rdh.dwSize = sizeof(RGNDATAHEADER);
    region->rdh.iType = RDH_RECTANGLES;
    region->rdh.nCount = static_cast<DWORD>(bands.size());
    region->rdh.rcBound = {0, 0, scale.Px(w), scale.Px(h)};
    std::copy(bands.begin(), bands.end(), reinterpret_cast<RECT*>(region->Buffer));
    return ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), region);
}

RECT Centred(SIZE size, const RECT& work) {
    const int x = work.left + (work.right - work.left - size.cx) / 2;
    const int y = work.top + (work.bottom - work.top - size.cy) / 2;
    return {x, y, x + size.cx, y + size.cy};
}

}  // namespace

TKRFormWindow::TKRFormWindow(TFormSetup setup) : FSetup(std::move(setup)) {
    if (!IsHighColor(ScreenColorDepth())) {
        FSetup.KindCaption = kcNone;
        FSetup.Texture = itNone;
    }
}

TKRFormWindow::~TKRFormWindow() {
    if (FHandle) {
        SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0);
        ForgetFormScale(FHandle);
        DestroyWindow(FHandle);
    }
    if (FFont) DeleteObject(FFont);
}

bool TKRFormWindow::Create() {
    if (FHandle) return true;
    if (!RegisterFormClass(FSetup.ClassName, &WindowProc, FSetup.Icon)) return false;
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const RECT first = Centred({FSetup.Width, FSetup.Height}, work);
    const HWND window = CreateWindowExW(
        WS_EX_APPWINDOW, FSetup.ClassName.c_str(), WideText(FSetup.Caption).c_str(),
        WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, first.left, first.top,
        FSetup.Width, FSetup.Height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window) return false;
    if (FSetup.Icon) {
        SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(FSetup.Icon));
        SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(FSetup.Icon));
    }
    // The scale of the monitor the window landed on, and the middle of that monitor.
    FScale = TakeFormScale(window, WindowDpi(window), {FSetup.Width, FSetup.Height}, first);
    const RECT place = Centred(OuterSize(), WorkAreaOf(first));
    if (FScale != TScale())
        SetWindowPos(window, nullptr, place.left, place.top, place.right - place.left,
                     place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ApplyScale(FScale);
    return true;
}

SIZE TKRFormWindow::OuterSize() const { return {FScale.Px(FSetup.Width), FScale.Px(FSetup.Height)}; }

POINT TKRFormWindow::InnerOrigin() const { return {FScale.Px(kFrameWidth), FScale.Px(kCaptionHeight)}; }

SIZE TKRFormWindow::InnerSize() const {
    return {FScale.Px(FSetup.Width - kFrameWidth) - FScale.Px(kFrameWidth),
            FScale.Px(FSetup.Height - kFrameWidth) - FScale.Px(kCaptionHeight)};
}

void TKRFormWindow::SetCaption(const std::string& utf8) {
    FSetup.Caption = utf8;
    if (!FHandle) return;
    SetWindowTextW(FHandle, WideText(utf8).c_str());
    Redraw();
}

bool TKRFormWindow::RichLook() const {
    return IsHighColor(ScreenColorDepth()) && FSetup.KindCaption != kcNone;
}

RECT TKRFormWindow::ButtonRect(TDesignation role) const {
    for (const TCaptionButton& button : FButtons)
        if (button.Role == role && !IsRectEmpty(&button.Place))
            return {FScale.Px(button.Place.left), FScale.Px(button.Place.top),
                    FScale.Px(button.Place.right), FScale.Px(button.Place.bottom)};
    return {};
}

RECT TKRFormWindow::CaptionRect() const {
    return {0, 0, FScale.Px(FSetup.Width), FScale.Px(kCaptionHeight)};
}

RECT TKRFormWindow::IconRect() const {
    if (!FSetup.Icon) return {};
    return {FScale.Px(6), FScale.Px(7), FScale.Px(22), FScale.Px(23)};
}

// The region, the buttons' places and the font all follow the scale.
void TKRFormWindow::ApplyScale(TScale scale) {
    FScale = scale;
    LOGFONTW font{};
    font.lfHeight = scale.Px(FSetup.FontHeight);
    font.lfWeight = FSetup.FontBold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(font.lfFaceName, FSetup.FontName.c_str(), LF_FACESIZE);
    if (HFONT made = CreateFontIndirectW(&font)) {
        if (FFont) DeleteObject(FFont);
        FFont = made;
    }
    LayoutButtons();
    ApplyRegion();
    Redraw();
}

void TKRFormWindow::ApplyRegion() {
    if (!FHandle || FSetup.Width == 0 || FSetup.Height == 0) return;
    HRGN region = RichLook() ? RoundedRegion(FSetup.Width, FSetup.Height, FScale)
                             : CreateRectRgn(0, 0, FScale.Px(FSetup.Width), FScale.Px(FSetup.Height));
    // The window owns a region it accepted; one it refused is still ours.
    if (region && !SetWindowRgn(FHandle, region, TRUE)) DeleteObject(region);
}

void TKRFormWindow::LayoutButtons() {
    std::array<bool, 4> counts{};
    for (std::size_t i = 0; i < counts.size(); ++i)
        counts[i] = (FSetup.BorderIcons & kCaptionSlotIcons[i]) != 0;
    const TCaptionButtonRow row = LayoutCaptionRow(FSetup.Width, RichLook(), counts);
    for (std::size_t i = 0; i < FButtons.size(); ++i) {
        TCaptionButton& button = FButtons[i];
        button.Role = kCaptionSlotRoles[i];
        button.Place = row.Shown[i] ? RECT{row.Left[i], kCaptionButtonTop, row.Left[i] + row.Size,
                                           kCaptionButtonTop + row.Size}
                                    : RECT{};
    }
}

void TKRFormWindow::Redraw() {
    if (FHandle) InvalidateRect(FHandle, nullptr, FALSE);
}

LRESULT CALLBACK TKRFormWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    auto* form = WindowObject(window, message, lParam, &TKRFormWindow::FHandle);
    if (!form) return DefWindowProcW(window, message, wParam, lParam);
    const LRESULT result = form->Dispatch(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        ForgetFormScale(window);
        ForgetWindowObject(window, form, &TKRFormWindow::FHandle);
    }
    return result;
}

bool TKRFormWindow::HandleMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

LRESULT TKRFormWindow::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (HandleMessage(message, wParam, lParam, result)) return result;
    return FormMessage(message, wParam, lParam);
}

LRESULT TKRFormWindow::FormMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_PAINT: return PaintMessage(FHandle, [this](HDC dc) { Paint(dc); });
    case WM_ERASEBKGND: return 1;  // the paint covers every pixel
    case WM_GETFONT: return reinterpret_cast<LRESULT>(FFont);
    case WM_ACTIVATE:
        FActiveLook = LOWORD(wParam) != WA_INACTIVE;
        Redraw();
        break;
    case WM_NCHITTEST: return HitTest(lParam);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: MouseDown(message, at); return 0;
    case WM_MOUSEMOVE: MouseMove(wParam, at); return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: MouseUp(message, at); return 0;
    case WM_MOUSELEAVE:
        FTracking = false;
        MouseMove(0, {-1, -1});
        return 0;
    case WM_CAPTURECHANGED: ReleaseButtons(); return 0;
    case WM_SYSCOMMAND: {
        // Alt+Space opens the form's own menu, as the icon does.
        if ((wParam & 0xFFF0) == SC_KEYMENU && lParam == ' ') {
            ShowSystemMenu();
            return 0;
        }
        const LRESULT result = DefWindowProcW(FHandle, message, wParam, lParam);
        if ((wParam & 0xFFF0) == SC_MINIMIZE && OnMinimize) OnMinimize();
        return result;
    }
    case WM_CLOSE:
        if (!OnCloseQuery || OnCloseQuery()) DestroyWindow(FHandle);
        return 0;
    // The size the window is to have at another scale, before the system suggests a place.
    case kGetDpiScaledSize: {
        const TScale next(static_cast<int>(wParam));
        *reinterpret_cast<SIZE*>(lParam) = {next.Px(FSetup.Width), next.Px(FSetup.Height)};
        return TRUE;
    }
    case WM_DPICHANGED: return DpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
    case WM_DISPLAYCHANGE: WorkAreaChanged(); break;
    case WM_SETTINGCHANGE:
        if (wParam == SPI_SETWORKAREA) WorkAreaChanged();
        break;
    default: break;
    }
    return DefWindowProcW(FHandle, message, wParam, lParam);
}

// The form at `scale` in `place` where that is its size there, else at the corner of `place`,
// kept on the work area; laid out anew when the scale is another.
void TKRFormWindow::TakeScale(TScale scale, const RECT& place) {
    const TScale was = FScale;
    FScale = scale;
    const SIZE size = OuterSize();
    RECT r = place;
    if (r.right - r.left != size.cx || r.bottom - r.top != size.cy) {
        const RECT work = WorkAreaOf(place);
        r.left = std::max(work.left, std::min(place.left, work.right - size.cx));
        r.top = std::max(work.top, std::min(place.top, work.bottom - size.cy));
    }
    SetWindowPos(FHandle, nullptr, r.left, r.top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    if (scale == was) return;
    ApplyScale(scale);
    ScaleChanged();
}

// The system's suggestion is the form's size at the new scale (it asked), unless the form must
// take a smaller scale to fit the work area there.
LRESULT TKRFormWindow::DpiChanged(int dpi, const RECT& suggested) {
    TakeScale(TakeFormScale(FHandle, dpi, {FSetup.Width, FSetup.Height}, suggested), suggested);
    return 0;
}

// Another resolution or a moved task bar may leave room for another scale.
void TKRFormWindow::WorkAreaChanged() {
    RECT place{};
    GetWindowRect(FHandle, &place);
    const TScale scale = TakeFormScale(FHandle, WindowDpi(FHandle), {FSetup.Width, FSetup.Height}, place);
    if (scale != FScale) TakeScale(scale, place);
}

}  // namespace kv
