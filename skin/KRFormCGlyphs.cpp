// The system-menu glyphs, 16 x 16, as letter maps: '.' is the key colour (silver, not drawn),
// '#' black, 'o' white, 'g' grey. Close and help have one picture for both states.
#include "skin/KRFormC.h"

#include "skin/KR_GDI.h"
#include "skin/KR_SBTNCText.h"

#include <QImage>

#include <array>
#include <limits>

namespace kv {

namespace {

constexpr int kGlyphSize = 16;
constexpr TColor kKeyColor = clSilver;

// Close, help (one picture each).
constexpr char kCloseHelpMap[] = R"(
................   ................
................   ....#####.......
..##.......##...   ...#ooooo#......
..###.....###...   ..#oo###oo#g....
...###...###....   ..#o#g.#oo#g....
....###.###.....   ...#g..#oo#g....
.....#####......   ......#oo#g.....
......###.......   .....#oo#g......
.....#####......   .....#o#g.......
....###.###.....   .....#o#g.......
...###...###....   .....###g.......
..###.....###...   ................
..##.......##...   .....###........
................   .....#o#g.......
................   .....###g.......
................   ................
)";

// Maximize, minimize, restore: enabled on the left, disabled on the right.
constexpr char kMaximizeMap[] = R"(
................   ................
................   ................
###############.   gggggggggggggggo
###############.   gggggggggggggggo
###############.   gggggggggggggggo
#ooooooooooooo#.   gooooooooooooogo
#ooooooooooooo#.   go............go
#ooooooooooooo#.   go............go
#ooooooooooooo#.   go............go
#ooooooooooooo#.   go............go
#ooooooooooooo#.   go............go
#ooooooooooooo#.   go............go
#ooooooooooooo#.   go............go
###############.   gggggggggggggggo
................   .ooooooooooooooo
................   ................
)";

constexpr char kMinimizeMap[] = R"(
................   ................
................   ................
................   ................
................   ................
................   ................
................   ................
................   ................
................   ................
................   ................
................   ................
.#############..   .ggggggggggggg..
.#############..   .gggggggggggggo.
.#############..   .gggggggggggggo.
................   ..ooooooooooooo.
................   ................
................   ................
)";

constexpr char kRestoreMap[] = R"(
................   ................
...###########..   ...ggggggggggg..
...###########..   ...gggggggggggo.
...###########..   ...gggggggggggo.
...#.........#..   ...gooooooooogo.
...#.........#..   ...go........go.
.###########.#..   .ggggggggggg.go.
.###########.#..   .gggggggggggogo.
.###########.#..   .gggggggggggogo.
.#ooooooooo###..   .gooooooooogggo.
.#ooooooooo#....   .go........gooo.
.#ooooooooo#....   .go........go...
.#ooooooooo#....   .go........go...
.###########....   .gggggggggggo...
................   ..ooooooooooo...
................   ................
)";

const std::vector<TLetterColor> kGlyphLetters{
    {'.', kKeyColor}, {'#', clBlack}, {'o', clWhite}, {'g', clGray}};

struct TGlyphPictures {
    std::vector<TColor> Close, Help, Maximize[2], Minimize[2], Restore[2];  // [0] disabled
};

std::vector<TColor> Picture(const std::vector<std::string>& pictures, std::size_t index) {
    const std::string blank(kGlyphSize * kGlyphSize, '.');
    return ColorLetters(index < pictures.size() ? pictures[index] : blank, kGlyphLetters,
                        kKeyColor);
}

TGlyphPictures ParseGlyphs() {
    auto pair = [](const char* map) { return SplitLetterPictures(map, kGlyphSize, 2, 3); };
    const auto closeHelp = pair(kCloseHelpMap);
    const auto maximize = pair(kMaximizeMap);
    const auto minimize = pair(kMinimizeMap);
    const auto restore = pair(kRestoreMap);
    return {Picture(closeHelp, 0),
            Picture(closeHelp, 1),
            {Picture(maximize, 1), Picture(maximize, 0)},
            {Picture(minimize, 1), Picture(minimize, 0)},
            {Picture(restore, 1), Picture(restore, 0)}};
}

const std::vector<TColor>* GlyphPicture(bool enabled, TMenuGlyph glyph) {
    static const TGlyphPictures pictures = ParseGlyphs();
    switch (glyph) {
    case mgClose: return &pictures.Close;
    case mgHelp: return &pictures.Help;
    case mgMaximize: return &pictures.Maximize[enabled];
    case mgMinimize: return &pictures.Minimize[enabled];
    case mgRestore: return &pictures.Restore[enabled];
    default: return nullptr;
    }
}

int NearestPaletteIndex(TColor color) {
    const QRgb rgb = ToQRgb(color);
    const QList<QRgb>& palette = MenuGlyphPalette();
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < palette.size(); ++i) {
        const int dr = qRed(palette[i]) - qRed(rgb);
        const int dg = qGreen(palette[i]) - qGreen(rgb);
        const int db = qBlue(palette[i]) - qBlue(rgb);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) best = i, bestDistance = distance;
    }
    return best;
}

bool IsGlyphBitmap(const QImage& bitmap) {
    return bitmap.width() == kGlyphSize && bitmap.height() == kGlyphSize &&
           bitmap.format() == QImage::Format_Indexed8 && bitmap.colorTable() == MenuGlyphPalette();
}

}  // namespace

const QList<QRgb>& MenuGlyphPalette() {
    static const QList<QRgb> palette{
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    return palette;
}

bool BuildMenuGlyph(QImage* bitmap, bool enabled, TMenuGlyph glyph) {
    if (!bitmap) return false;
    if (!IsGlyphBitmap(*bitmap)) {
        *bitmap = QImage(kGlyphSize, kGlyphSize, QImage::Format_Indexed8);
        bitmap->setColorTable(MenuGlyphPalette());
    }
    bitmap->fill(static_cast<uint>(NearestPaletteIndex(clMenu)));
    const std::vector<TColor>* picture = GlyphPicture(enabled, glyph);
    if (!picture) return true;
    for (int x = 0; x < kGlyphSize; ++x)
        for (int y = 0; y < kGlyphSize; ++y) {
            const TColor color = (*picture)[static_cast<std::size_t>(x * kGlyphSize + y)];
            if (color != kKeyColor) bitmap->setPixel(x, y, static_cast<uint>(NearestPaletteIndex(color)));
        }
    return true;
}

}  // namespace kv
