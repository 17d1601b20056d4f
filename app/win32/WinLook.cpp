#include "app/win32/WinLook.h"

#include <map>

namespace kv {
namespace {

int CALLBACK NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool FaceExists(const wchar_t* face) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &wanted, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

}  // namespace

const wchar_t* WindowFace() {
    static const wchar_t* const face = [] {
        for (const wchar_t* f : {L"Microsoft Sans Serif", L"Tahoma", L"Arial", L"Liberation Sans"})
            if (FaceExists(f)) return f;
        return L"MS Shell Dlg 2";
    }();
    return face;
}

HFONT WindowFont(TScale scale) {
    static std::map<int, HFONT> fonts;
    HFONT& font = fonts[scale.Dpi()];
    if (!font)
        font = CreateFontW(-scale.Px(11), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, RUSSIAN_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_SWISS, WindowFace());
    return font;
}

COLORREF FaceColor() { return GetSysColor(COLOR_BTNFACE); }

}  // namespace kv
