#include "skin/win32/KRSystem.h"

#include "skin/draw/KR_TYPE.h"

#include <optional>

namespace kv {

namespace {

TColor SystemColor(int index) { return static_cast<TColor>(::GetSysColor(index)); }

// A static library drops a unit nothing refers to: the form and the button refer to this one,
// so the source is in place before their first picture.
const bool kSysColorsInUse = UseWin32SysColors();

std::optional<int> gScreenColorDepth;

// The window property a form keeps its scale in, as dots per inch.
constexpr wchar_t kScaleProperty[] = L"KRScaleDpi";

}  // namespace

bool UseWin32SysColors() {
    SetSysColorSource(&SystemColor);
    return true;
}

int ScreenColorDepth() {
    if (!gScreenColorDepth) {
        int depth = 0;
        if (HDC screen = GetDC(nullptr)) {
            depth = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
            ReleaseDC(nullptr, screen);
        }
        gScreenColorDepth = depth;
    }
    return *gScreenColorDepth;
}

void SetScreenColorDepthForTest(int depth) { gScreenColorDepth = depth; }

// Older systems (and older wine) have no GetDpiForWindow: it is looked up, not linked.
int WindowDpi(HWND window) {
    using TGetDpiForWindow = UINT(WINAPI*)(HWND);
    static const auto getDpi = reinterpret_cast<TGetDpiForWindow>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    const UINT dpi = getDpi && window ? getDpi(window) : 0;
    return dpi ? static_cast<int>(dpi) : TScale::BaseDpi;
}

RECT WorkAreaOf(const RECT& place) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromRect(&place, MONITOR_DEFAULTTONEAREST), &monitor))
        return monitor.rcWork;
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

TScale TakeFormScale(HWND form, int dpi, TSize outer, const RECT& place) {
    const RECT work = WorkAreaOf(place);
    const TScale scale = FittingScale(dpi, outer, {work.right - work.left, work.bottom - work.top});
    SetPropW(form, kScaleProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(scale.Dpi())));
    return scale;
}

void ForgetFormScale(HWND form) { RemovePropW(form, kScaleProperty); }

TScale WindowScale(HWND window) {
    const HWND form = window ? GetAncestor(window, GA_ROOT) : nullptr;
    if (const HANDLE dpi = form ? GetPropW(form, kScaleProperty) : nullptr)
        return TScale(static_cast<int>(reinterpret_cast<INT_PTR>(dpi)));
    return TScale(WindowDpi(window));
}

}  // namespace kv
