// TKRFormWindow: set-up, the window procedure, scale, window shape and caption-button layout.
#include "skin/win32/KRFormWindow.h"

#include "platform/win32/WideText.h"
#include "skin/draw/KRFormC.h"
#include "skin/draw/KRFormLayout.h"
#include "skin/draw/KRFormShape.h"
#include "skin/win32/KRSystem.h"
#include "skin/win32/WindowObject.h"

#include <windowsx.h>

#include <utility>
#include <vector>

namespace kv {

namespace {

constexpr int kFrameWidth = 5;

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

// The rounded shape at 100 %, every pixel a scale x scale block: one band per cut row, then
// the rest in one piece.
HRGN RoundedRegion(int w, int h, int scale) {
    std::vector<RECT> bands;
    int y = 0;
    for (; y < h && (RoundedRowLeftCut(y) || RoundedRowRightCut(y)); ++y)
        bands.push_back({RoundedRowLeftCut(y) * scale, y * scale,
                         (w - RoundedRowRightCut(y)) * scale, (y + 1) * scale});
    if (y < h) bands.push_back({0, y * scale, w * scale, h * scale});
    std::vector<char> data(sizeof(RGNDATAHEADER) + bands.size() * sizeof(RECT));
    auto* region = reinterpret_cast<RGNDATA*>(data.data());
    region->rdh.dwSize = sizeof(RGNDATAHEADER);
    region->rdh.iType = RDH_RECTANGLES;
    region->rdh.nCount = static_cast<DWORD>(bands.size());
    region->rdh.rcBound = {0, 0, w * scale, h * scale};
    std::copy(bands.begin(), bands.end(), reinterpret_cast<RECT*>(region->Buffer));
    return ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), region);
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
        DestroyWindow(FHandle);
    }
    if (FFont) DeleteObject(FFont);
}

bool TKRFormWindow::Create() {
    if (FHandle) return true;
    if (!RegisterFormClass(FSetup.ClassName, &WindowProc, FSetup.Icon)) return false;
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int x = work.left + (work.right - work.left - FSetup.Width) / 2;
    const int y = work.top + (work.bottom - work.top - FSetup.Height) / 2;
    const HWND window = CreateWindowExW(
        WS_EX_APPWINDOW, FSetup.ClassName.c_str(), WideText(FSetup.Caption).c_str(),
        WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, x, y, FSetup.Width,
        FSetup.Height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window) return false;
    if (FSetup.Icon) {
        SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(FSetup.Icon));
        SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(FSetup.Icon));
    }
    const int scale = WindowScale(window);
    if (scale != 1) {
        const int w = FSetup.Width * scale, h = FSetup.Height * scale;
        SetWindowPos(window, nullptr, work.left + (work.right - work.left - w) / 2,
                     work.top + (work.bottom - work.top - h) / 2, w, h,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ApplyScale(scale);
    return true;
}

POINT TKRFormWindow::InnerOrigin() const { return {kFrameWidth * FScale, kCaptionHeight * FScale}; }

SIZE TKRFormWindow::InnerSize() const {
    return {(FSetup.Width - 2 * kFrameWidth) * FScale,
            (FSetup.Height - kCaptionHeight - kFrameWidth) * FScale};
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
            return {button.Place.left * FScale, button.Place.top * FScale,
                    button.Place.right * FScale, button.Place.bottom * FScale};
    return {};
}

RECT TKRFormWindow::CaptionRect() const {
    return {0, 0, FSetup.Width * FScale, kCaptionHeight * FScale};
}

RECT TKRFormWindow::IconRect() const {
    if (!FSetup.Icon) return {};
    return {6 * FScale, 7 * FScale, 22 * FScale, 23 * FScale};
}

// The region, the buttons' places and the font all follow the scale.
void TKRFormWindow::ApplyScale(int scale) {
    FScale = scale;
    LOGFONTW font{};
    font.lfHeight = FSetup.FontHeight * scale;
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
                             : CreateRectRgn(0, 0, FSetup.Width * FScale, FSetup.Height * FScale);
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
    if (message == WM_NCDESTROY) ForgetWindowObject(window, form, &TKRFormWindow::FHandle);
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
    case WM_DPICHANGED: {
        const int scale = ScaleOfDpi(LOWORD(wParam));
        if (scale == FScale) return 0;
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(FHandle, nullptr, suggested->left, suggested->top, FSetup.Width * scale,
                     FSetup.Height * scale, SWP_NOZORDER | SWP_NOACTIVATE);
        ApplyScale(scale);
        ScaleChanged();
        return 0;
    }
    default: break;
    }
    return DefWindowProcW(FHandle, message, wParam, lParam);
}

}  // namespace kv
