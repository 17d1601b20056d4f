// The system-menu glyphs, 16 x 16, as letter maps: '.' is the key colour (silver, not drawn),
// '#' black, 'o' white, 'g' grey. Close and help have one picture for both states.
#include "skin/draw/KRFormC.h"

#include "skin/draw/KR_SBTNCText.h"

#include <array>
#include <limits>

namespace kv {

namespace {

// Turns letter maps into 16 x 16 menu glyphs drawn on the menu colour. On the first request the
// maps are split and coloured into shared tables, one picture per glyph or one per state.
// MenuGlyphPicture fills a new bitmap, looks up the table entry and copies its pixels over the
// fill, leaving out the key colour. Fill and pixels both pass through NearestPaletteIndex, so the
// result holds colours of the 16-entry palette only.
constexpr int kGlyphSize = 16;
// Marks the pixels to leave out, so a glyph cannot draw in silver itself: such a pixel would show
// the menu colour.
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

// The disabled bar is grey in columns 1..13, rows 10..12, with the same bar in white one pixel
// right and down showing from behind it (column 14 and row 13), which makes it look engraved.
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

// The front window (columns 1..11, rows 6..13) covers part of the back one (columns 3..13, rows
// 1..9). Only the front one has a white inside when enabled; the back one lets the menu colour
// through.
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

// The state is the index, so a bool selects the picture directly: false gives 0, disabled.
struct TGlyphPictures {
    std::vector<TColor> Close, Help, Maximize[2], Minimize[2], Restore[2];  // [0] disabled
};

// An index past the split result gives 256 key letters, so a missing picture ends as a plain
// menu-coloured square, not an out-of-range read.
std::vector<TColor> Picture(const std::vector<std::string>& pictures, std::size_t index) {
    const std::string blank(kGlyphSize * kGlyphSize, '.');
    return ColorLetters(index < pictures.size() ? pictures[index] : blank, kGlyphLetters,
                        kKeyColor);
}

// The maps hold enabled on the left (0) and disabled on the right (1), while the table wants
// disabled first; hence the swapped 1, 0 in each pair. The initialisers must follow the member
// order of TGlyphPictures.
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

// The pointer leads into a static table and stays valid between calls; null means there is nothing
// to draw. Parsing waits for the first call because it reads kGlyphLetters, which is itself filled
// during start-up.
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

}  // namespace

const std::array<TColor, 16>& MenuGlyphColors() {
    // The position matters twice: it is the index NearestPaletteIndex returns, and it settles ties
    // there.
    static constexpr std::array<TColor, 16> palette{
        RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
        RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
        RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
        RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
    return palette;
}

int NearestPaletteIndex(TColor color) {
    // A system colour such as clMenu carries no channel values of its own, so it is resolved
    // before they are compared.
    color = ColorToRGB(color);
    const std::array<TColor, 16>& palette = MenuGlyphColors();
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < static_cast<int>(palette.size()); ++i) {
        const TColor entry = palette[static_cast<std::size_t>(i)];
        const int dr = GetRValue(entry) - GetRValue(color);
        const int dg = GetGValue(entry) - GetGValue(color);
        const int db = GetBValue(entry) - GetBValue(color);
        const int distance = dr * dr + dg * dg + db * db;
        // Strictly less, so the lower index wins a tie: RGB(64, 0, 0) is 4096 away from both entry
        // 0 and entry 1 and yields 0. RGB(240, 240, 240) is 675 from white and 6912 from silver,
        // giving 15.
        if (distance < bestDistance) best = i, bestDistance = distance;
    }
    return best;
}

// The picture keeps the nearest palette colours, so a 16-colour copy of it loses nothing.
TKRBitmap MenuGlyphPicture(bool enabled, TMenuGlyph glyph) {
    const auto nearest = [](TColor color) {
        return MenuGlyphColors()[static_cast<std::size_t>(NearestPaletteIndex(color))];
    };
    TKRBitmap bitmap(kGlyphSize, kGlyphSize);
    // A light menu colour can land on white, and then the white parts of a glyph merge with the
    // background.
    bitmap.Fill(nearest(clMenu));
    const std::vector<TColor>* picture = GlyphPicture(enabled, glyph);
    if (!picture) return bitmap;
    for (int x = 0; x < kGlyphSize; ++x)
        for (int y = 0; y < kGlyphSize; ++y) {
            // Pictures are read column by column: pixel (1, 10) is entry 1 * 16 + 10 = 26.
            const TColor color = (*picture)[static_cast<std::size_t>(x * kGlyphSize + y)];
            if (color != kKeyColor) bitmap.Put(x, y, nearest(color));
        }
    return bitmap;
}

}  // namespace kv
