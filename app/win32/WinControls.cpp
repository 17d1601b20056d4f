#include "app/win32/WinControls.h"

#include "app/draw/LabelTexts.h"
#include "app/draw/PercentBarPicture.h"
#include "app/win32/WinLook.h"
#include "app/win32/WinPictures.h"
#include "platform/win32/WideText.h"

namespace kv {
namespace {

constexpr const wchar_t* PaintedClass = L"KvPainted";
constexpr UINT_PTR BlinkTimer = 1;

void RegisterPaintedClass(WNDPROC proc) {
    // The static initialiser runs on the first call alone, so the class is registered once per
    // process and keeps the procedure passed then; a later call with another one would change
    // nothing.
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

void Repaint(HWND window) { InvalidateRect(window, nullptr, FALSE); }

}  // namespace

TPaintedWindow::TPaintedWindow(HWND parent, const RECT& place, TPaintLook look, DWORD exStyle)
    : FLook(look) {
    RegisterPaintedClass(WindowProc);
    FHandle = CreateWindowExW(exStyle, PaintedClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                              place.left, place.top, place.right - place.left,
                              place.bottom - place.top, parent, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    // Messages sent while CreateWindowExW runs find no pointer and get default handling, so no
    // virtual call reaches the half-built object. From here on they are dispatched, including
    // those a derived constructor causes.
    SetWindowLongPtrW(FHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TPaintedWindow::~TPaintedWindow() {
    if (!FHandle) return;
    // By now the derived part is gone, so the pointer is cleared first: the messages DestroyWindow
    // sends then get default handling instead of a virtual call into this object.
    SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0);
    DestroyWindow(FHandle);
}

// Painted off the screen and copied at once, so a progress step never flickers.
LRESULT CALLBACK TPaintedWindow::WindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<TPaintedWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wp, lp);
    LRESULT result = 0;
    switch (message) {
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC target = BeginPaint(window, &ps);
            RECT client;
            GetClientRect(window, &client);
            HDC dc = CreateCompatibleDC(target);
            HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
            HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
            HBRUSH face = CreateSolidBrush(FaceColor());
            FillRect(dc, &client, face);
            DeleteObject(face);
            HGDIOBJ oldFont = SelectObject(dc, self->FLook.Font);
            self->Paint(dc, {client.right, client.bottom});
            BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
            // GDI won't delete a bitmap that is still selected into a DC, so the old objects go
            // back first. The font comes from the look and is only deselected, not deleted.
            SelectObject(dc, oldFont);
            SelectObject(dc, oldBitmap);
            DeleteObject(bitmap);
            DeleteDC(dc);
            EndPaint(window, &ps);
            return 0;
        }
        // The parent may destroy its children before this object dies; a null handle then tells
        // the destructor there is no window left.
        case WM_NCDESTROY: self->FHandle = nullptr; break;
        default:
            if (self->Message(message, wp, lp, result)) return result;
    }
    return DefWindowProcW(window, message, wp, lp);
}

TBevelPanel::TBevelPanel(HWND parent, const RECT& place, TPaintLook look)
    : TPaintedWindow(parent, place, look, WS_EX_CONTROLPARENT) {}

void TBevelPanel::Paint(HDC dc, SIZE size) { DrawPanel(dc, size, Look().Scale); }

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
            // Sent synchronously so that the parent's answer, such as the brush for a colour
            // message, can go back to the child.
            result = SendMessageW(GetParent(Handle()), message, wp, lp);
            return true;
        default: return false;
    }
}

TRaisedLabel::TRaisedLabel(HWND parent, int left, int top, const std::string& text, bool alignRight,
                           TPaintLook look)
    : TPaintedWindow(parent, RECT{left, top, left, top}, look), FText(text),
      FAlignRight(false), FAnchorX(left), FTop(top) {
    SetWindowTextW(Handle(), WideText(text).c_str());
    // Placed by its left edge at design time, whatever its alignment; then it keeps that edge
    // or its right one.
    FitToText();
    if (!alignRight) return;
    RECT r;
    GetWindowRect(Handle(), &r);
    // With left 100 and a first text 40 pixels wide the anchor becomes 140, the right edge that
    // later texts keep.
    FAnchorX = left + (r.right - r.left);
    FAlignRight = true;
}

void TRaisedLabel::SetText(const std::string& text) {
    if (text == FText) return;
    FText = text;
    SetWindowTextW(Handle(), WideText(text).c_str());
    FitToText();
    Repaint(Handle());
}

void TRaisedLabel::FitToText() {
    HDC dc = GetDC(Handle());
    // A fresh DC carries the system font, so the label's own has to be selected or the measured
    // size would not match what Paint draws.
    HGDIOBJ was = SelectObject(dc, Look().Font);
    const RECT place = LabelPlaceForText(dc, FAnchorX, FTop, FText, FAlignRight, Look().Scale);
    SelectObject(dc, was);
    ReleaseDC(Handle(), dc);
    SetWindowPos(Handle(), nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TRaisedLabel::Paint(HDC dc, SIZE size) { DrawRaisedLabel(dc, size, FText, Look().Scale); }

bool TRaisedLabel::Message(UINT message, WPARAM, LPARAM lp, LRESULT& result) {
    if (message != WM_LBUTTONUP) return false;
    RECT client;
    GetClientRect(Handle(), &client);
    // Coordinates are signed 16-bit values: a low word of 0xFFFB is -5, left of the label, and
    // without the cast would read as 65531.
    const POINT at{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    if (PtInRect(&client, at) && OnClick) OnClick();
    result = 0;
    return true;
}

TNoticeLabel::TNoticeLabel(HWND parent, const RECT& place, const std::string& text, TPaintLook look)
    : TPaintedWindow(parent, place, look), FText(text) {
    SetWindowTextW(Handle(), WideText(text).c_str());
}

void TNoticeLabel::SetText(const std::string& text) {
    FText = text;
    SetWindowTextW(Handle(), WideText(text).c_str());
    Repaint(Handle());
}

void TNoticeLabel::Paint(HDC dc, SIZE size) { DrawNotice(dc, size, FText, Look().Scale); }

TPercentBar::TPercentBar(HWND parent, const RECT& place, TPaintLook look)
    : TPaintedWindow(parent, place, look) {}

// What is drawn depends on the percentage alone: most blocks of a large image leave it as it is.
void TPercentBar::SetRange(uint32_t maximum, uint32_t position) {
    const int was = PercentDone(FMaximum, FPosition);
    FMaximum = maximum;
    FPosition = position;
    if (PercentDone(FMaximum, FPosition) != was) Repaint(Handle());
}

void TPercentBar::Paint(HDC dc, SIZE size) {
    DrawPercentBar(dc, size, PercentDone(FMaximum, FPosition), Look().Scale);
}

TBlinkLabel::TBlinkLabel(HWND parent, const RECT& place, TPaintLook look)
    : TPaintedWindow(parent, place, look) {}

void TBlinkLabel::SetText(const std::string& text, COLORREF color) {
    if (text == FText && color == FColor) return;
    FText = text;
    FColor = color;
    SetWindowTextW(Handle(), WideText(text).c_str());
    Repaint(Handle());
}

// The blink costs nothing while the line is hidden.
void TBlinkLabel::SetVisible(bool visible) {
    // Reads the window's own style bit, which a hidden parent doesn't affect. A repeated call
    // leaves the blink phase and timer alone. The window is created visible, so the timer first
    // starts when a hide is followed by a show.
    if (visible == ((GetWindowLongW(Handle(), GWL_STYLE) & WS_VISIBLE) != 0)) return;
    if (visible) {
        FTextShown = true;
        SetTimer(Handle(), BlinkTimer, BlinkPeriodMs, nullptr);
    } else {
        KillTimer(Handle(), BlinkTimer);
    }
    ShowWindow(Handle(), visible ? SW_SHOWNA : SW_HIDE);
}

void TBlinkLabel::Paint(HDC dc, SIZE size) {
    DrawBlinkLabel(dc, size, FText, FColor, FTextShown, Look().Scale);
}

bool TBlinkLabel::Message(UINT message, WPARAM wp, LPARAM, LRESULT& result) {
    if (message != WM_TIMER || wp != BlinkTimer) return false;
    FTextShown = !FTextShown;
    Repaint(Handle());
    result = 0;
    return true;
}

}  // namespace kv
