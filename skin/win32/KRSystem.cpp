#include "skin/win32/KRSystem.h"

#include "skin/draw/KR_TYPE.h"

#include <algorithm>
#include <optional>

namespace kv {

namespace {

TColor SystemColor(int index) { return static_cast<TColor>(::GetSysColor(index)); }

// A static library drops a unit nothing refers to: the form and the button refer to this one,
// so the source is in place before their first picture.
const bool kSysColorsInUse = UseWin32SysColors();

std::optional<int> gScreenColorDepth;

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

int ScaleOfDpi(unsigned dpi) { return std::max(1, static_cast<int>(dpi / 96)); }

// Older systems (and older wine) have no GetDpiForWindow: it is looked up, not linked.
int WindowScale(HWND window) {
    using TGetDpiForWindow = UINT(WINAPI*)(HWND);
    static const auto getDpi = reinterpret_cast<TGetDpiForWindow>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (!getDpi || !window) return 1;
    return ScaleOfDpi(getDpi(window));
}

}  // namespace kv
