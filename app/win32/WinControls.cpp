#include "app/win32/WinControls.h"

#include "app/win32/WinLook.h"
#include "app/win32/WinPictures.h"

namespace kv {
namespace {

constexpr const wchar_t* PaintedClass = L"KvPainted";
constexpr UINT_PTR BlinkTimer = 1;

void RegisterPaintedClass(WNDPROC proc) {
    static const bool registered = [proc] {
        WNDCLASSW wc{};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = PaintedClass;
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
}

}  // namespace

TPaintedWindow::TPaintedWindow(HWND parent, const RECT& place, HFONT font, DWORD exStyle)
    : FFont(font) {
    RegisterPaintedClass(WindowProc);
    FHandle = CreateWindowExW(exStyle, PaintedClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                              place.left, place.top, place.right - place.left,
                              place.bottom - place.top, parent, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(FHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TPaintedWindow::~TPaintedWindow() {
    if (!FHandle) return;
    SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0);
    DestroyWindow(FHandle);
}

LRESULT CALLBACK TPaintedWindow::WindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<TPaintedWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wp, lp);
    LRESULT result = 0;
    switch (message) {
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            RECT client;
            GetClientRect(window, &client);
            HBRUSH face = CreateSolidBrush(FaceColor());
            FillRect(dc, &client, face);
            DeleteObject(face);
            HGDIOBJ was = SelectObject(dc, self->FFont);
            self->Paint(dc, client);
            SelectObject(dc, was);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_NCDESTROY: self->FHandle = nullptr; break;
        default:
            if (self->Message(message, wp, lp, result)) return result;
    }
    return DefWindowProcW(window, message, wp, lp);
}

TBevelPanel::TBevelPanel(HWND parent, const RECT& place, HFONT font)
    : TPaintedWindow(parent, place, font, WS_EX_CONTROLPARENT) {}

void TBevelPanel::Paint(HDC dc, const RECT& client) { DrawPanel(dc, client); }

bool TBevelPanel::Message(UINT message, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (message) {
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
            result = SendMessageW(GetParent(Handle()), message, wp, lp);
            return true;
        default: return false;
    }
}

TRaisedLabel::TRaisedLabel(HWND parent, int left, int top, const std::string& text, bool alignRight,
                           HFONT font)
    : TPaintedWindow(parent, RECT{left, top, left, top}, font), FText(text), FAlignRight(alignRight),
      FAnchorX(left), FTop(top) {
    // Placed by its left edge at design time, whatever its alignment.
    FitToText();
    if (FAlignRight) {
        RECT r;
        GetWindowRect(Handle(), &r);
        FAnchorX = left + (r.right - r.left);
    }
}

void TRaisedLabel::SetText(const std::string& text) {
    if (text == FText) return;
    FText = text;
    FitToText();
    InvalidateRect(Handle(), nullptr, FALSE);
}

void TRaisedLabel::FitToText() {
    HDC dc = GetDC(Handle());
    HGDIOBJ was = SelectObject(dc, Font());
    const SIZE size = RaisedTextSize(dc, FText);
    SelectObject(dc, was);
    ReleaseDC(Handle(), dc);
    RECT r;
    GetWindowRect(Handle(), &r);
    const bool placed = r.right > r.left;
    const int left = FAlignRight && placed ? FAnchorX - size.cx : FAnchorX;
    SetWindowPos(Handle(), nullptr, left, FTop, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TRaisedLabel::Paint(HDC dc, const RECT& client) {
    const RECT text{client.left, client.top, client.right - 1, client.bottom - 1};
    DrawRaisedText(dc, text, FText);
}

bool TRaisedLabel::Message(UINT message, WPARAM, LPARAM lp, LRESULT& result) {
    if (message != WM_LBUTTONUP) return false;
    RECT client;
    GetClientRect(Handle(), &client);
    const POINT at{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    if (PtInRect(&client, at) && OnClick) OnClick();
    result = 0;
    return true;
}

TPercentBar::TPercentBar(HWND parent, const RECT& place, HFONT font)
    : TPaintedWindow(parent, place, font) {}

// What is drawn depends on the percentage alone: most blocks of a large image leave it as it is.
void TPercentBar::SetRange(uint32_t maximum, uint32_t position) {
    const int was = Percent();
    FMaximum = maximum;
    FPosition = position;
    if (Percent() != was) InvalidateRect(Handle(), nullptr, FALSE);
}

int TPercentBar::Percent() const {
    if (FMaximum == 0) return 0;
    if (FPosition >= FMaximum) return 100;
    return static_cast<int>(uint64_t{FPosition} * 100 / FMaximum);
}

void TPercentBar::Paint(HDC dc, const RECT& client) { DrawPercentBar(dc, client, Percent()); }

TBlinkLabel::TBlinkLabel(HWND parent, const RECT& place, HFONT font)
    : TPaintedWindow(parent, place, font) {}

void TBlinkLabel::SetText(const std::string& text, COLORREF color) {
    if (text == FText && color == FColor) return;
    FText = text;
    FColor = color;
    InvalidateRect(Handle(), nullptr, FALSE);
}

// The blink costs nothing while the line is hidden.
void TBlinkLabel::SetVisible(bool visible) {
    if (visible == ((GetWindowLongW(Handle(), GWL_STYLE) & WS_VISIBLE) != 0)) return;
    if (visible) {
        FTextShown = true;
        SetTimer(Handle(), BlinkTimer, BlinkMs, nullptr);
    } else {
        KillTimer(Handle(), BlinkTimer);
    }
    ShowWindow(Handle(), visible ? SW_SHOWNA : SW_HIDE);
}

void TBlinkLabel::Paint(HDC dc, const RECT& client) {
    DrawBlinkText(dc, client, FText, FColor, FTextShown);
}

bool TBlinkLabel::Message(UINT message, WPARAM wp, LPARAM, LRESULT& result) {
    if (message != WM_TIMER || wp != BlinkTimer) return false;
    FTextShown = !FTextShown;
    InvalidateRect(Handle(), nullptr, FALSE);
    result = 0;
    return true;
}

}  // namespace kv
