#include "skin/qt/KR_TYPE.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include <array>
#include <optional>

namespace kv {

namespace {

struct TPaletteRole {
    QPalette::ColorGroup Group;
    QPalette::ColorRole Role;
};

// The classic system colour indices in order, each taken from the palette role that plays the
// same part on this desktop.
constexpr std::array<TPaletteRole, 31> kSysColorSources{{
    {QPalette::Active, QPalette::Button},           // scroll bar
    {QPalette::Active, QPalette::Dark},             // desktop
    {QPalette::Active, QPalette::Highlight},        // active caption
    {QPalette::Inactive, QPalette::Mid},            // inactive caption
    {QPalette::Active, QPalette::Window},           // menu
    {QPalette::Active, QPalette::Base},             // window
    {QPalette::Active, QPalette::Shadow},           // window frame
    {QPalette::Active, QPalette::WindowText},       // menu text
    {QPalette::Active, QPalette::Text},             // window text
    {QPalette::Active, QPalette::HighlightedText},  // caption text
    {QPalette::Active, QPalette::Button},           // active border
    {QPalette::Active, QPalette::Button},           // inactive border
    {QPalette::Active, QPalette::Mid},              // application work space
    {QPalette::Active, QPalette::Highlight},        // highlight
    {QPalette::Active, QPalette::HighlightedText},  // highlight text
    {QPalette::Active, QPalette::Button},           // button face
    {QPalette::Active, QPalette::Mid},              // button shadow
    {QPalette::Disabled, QPalette::Text},           // grey text
    {QPalette::Active, QPalette::ButtonText},       // button text
    {QPalette::Disabled, QPalette::WindowText},     // inactive caption text
    {QPalette::Active, QPalette::Light},            // button highlight
    {QPalette::Active, QPalette::Dark},             // 3-D dark shadow
    {QPalette::Active, QPalette::Midlight},         // 3-D light
    {QPalette::Active, QPalette::ToolTipText},      // info text
    {QPalette::Active, QPalette::ToolTipBase},      // info background
    {QPalette::Active, QPalette::Button},           // (unused index)
    {QPalette::Active, QPalette::Link},             // hot light
    {QPalette::Active, QPalette::Highlight},        // gradient of the active caption
    {QPalette::Inactive, QPalette::Mid},            // gradient of the inactive caption
    {QPalette::Active, QPalette::Highlight},        // menu highlight
    {QPalette::Active, QPalette::Window},           // menu bar
}};

std::optional<int> gScreenColorDepth;

// Read only when the kit asks, so a palette changed at run time is followed. Without an
// application object Qt answers with its default palette.
TColor PaletteColor(int index) {
    if (index < 0 || index >= static_cast<int>(kSysColorSources.size())) return 0;
    const TPaletteRole& source = kSysColorSources[static_cast<std::size_t>(index)];
    const QColor c = QGuiApplication::palette().color(source.Group, source.Role);
    return static_cast<TColor>(c.red()) | static_cast<TColor>(c.green()) << 8 |
           static_cast<TColor>(c.blue()) << 16;
}

}  // namespace

bool UseQtSysColors() {
    SetSysColorSource(&PaletteColor);
    return true;
}

int ScreenColorDepth() {
    ReadScreenColorDepth();
    return gScreenColorDepth.value_or(0);
}

// Before the application object exists there is no screen to ask yet: the read is left for the
// next call rather than fixing the plain look for the whole run.
void ReadScreenColorDepth() {
    if (gScreenColorDepth || !qGuiApp) return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    gScreenColorDepth = screen ? screen->depth() : 0;
}

void SetScreenColorDepthForTest(int depth) { gScreenColorDepth = depth; }

}  // namespace kv
