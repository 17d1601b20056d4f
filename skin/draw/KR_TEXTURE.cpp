/*
 * Renders a background tile by subtracting stored offsets from a base colour. LoadTextureMap fills
 * a map with the offsets and extremes of one tile; TextureTile first shifts each channel of the
 * base by those extremes, then subtracts the offset of each texel and clamps the result. A map has
 * to be loaded before it is rendered, since a fresh one has zero width and height. The same loaded
 * map can be rendered over different base colours.
 */
#include "skin/draw/KR_TEXTURE.h"

#include <cstdlib>

namespace kv {

namespace {

// Has to equal TTextureMap::kCapacity, because tile elements are copied to the map index by index.
constexpr int kTile = 32;

struct TOffset {
    std::int16_t Red, Green, Blue;
};

using TTile = std::array<TOffset, kTile * kTile>;

constexpr TTile kTiles[] = {
#include "resources/textures/KR_TEXTURE_Tiles.inc"
};

// Darken values are positive offsets and lighten values negative ones, as both are subtracted from
// the base.
struct TTileHeader {
    std::int16_t DarkenRed, LightenRed, DarkenGreen, LightenGreen, DarkenBlue, LightenBlue;
};

// The extreme offsets of each tile, itSand .. itLeather; they occur in the tile data.
constexpr TTileHeader kHeaders[] = {
    {48, -30, 45, -29, 48, -30},
    {76, -26, 79, -25, 76, -26},
    {38, -32, 29, -26, 29, -21},
    {100, -48, 100, -48, 100, -48},
    {81, -50, 81, -50, 81, -50},
};

// The two tables are read with one index, so a tile added without its header must not compile.
static_assert(std::size(kTiles) == std::size(kHeaders));

// Keeps every base - offset within 0..255; when both limits bite, the lighter one wins.
int AdjustBase(int base, int darken, int lighten) {
    // A base of 10 with darken 48 becomes 48, so the darkest pixel lands on 0.
    if (base < darken) base = darken;
    // A base of 250 with lighten -30 would reach 280, so it drops to 225 and the lightest pixel
    // lands on 255.
    if (base - lighten > 255) base = 255 - std::abs(lighten);
    return base;
}

}  // namespace

TTexel TTextureMap::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= kCapacity || y >= kCapacity) return {};
    return Texels[static_cast<std::size_t>(x * kCapacity + y)];
}

void LoadTextureMap(TInvoiceTexture kind, TTextureMap& map) {
    // The reset clears the offsets and extremes of a tile loaded earlier, so the early return
    // below leaves a map of zeros.
    map = TTextureMap{};
    map.Width = kTile;
    map.Height = kTile;
    // For itNone the subtraction wraps to a huge unsigned value; the test below returns before it
    // can index a table.
    const std::size_t index = static_cast<std::size_t>(kind) - 1;
    if (kind == itNone || index >= std::size(kTiles)) return;
    const TTileHeader& h = kHeaders[index];
    map.MaxDarkenRed = h.DarkenRed;
    map.MaxLightenRed = h.LightenRed;
    map.MaxDarkenGreen = h.DarkenGreen;
    map.MaxLightenGreen = h.LightenGreen;
    map.MaxDarkenBlue = h.DarkenBlue;
    map.MaxLightenBlue = h.LightenBlue;
    for (std::size_t i = 0; i < kTiles[index].size(); ++i) {
        const TOffset& o = kTiles[index][i];
        map.Texels[i] = {0, o.Red, o.Green, o.Blue};
    }
}

std::uint8_t ClampChannel(std::int16_t value) {
    if (value < 0) return 0;
    if (value > 255) return 255;
    return static_cast<std::uint8_t>(value);
}

TKRBitmap TextureTile(const TTextureMap& map, TColor baseColor) {
    TKRBitmap bitmap(map.Width, map.Height);
    // A system colour carries an index in its low byte, so it must be resolved before the channels
    // are masked out.
    const TColor base = ColorToRGB(baseColor);
    const int red = AdjustBase(base & 0xFF, map.MaxDarkenRed, map.MaxLightenRed);
    const int green = AdjustBase((base >> 8) & 0xFF, map.MaxDarkenGreen, map.MaxLightenGreen);
    const int blue = AdjustBase((base >> 16) & 0xFF, map.MaxDarkenBlue, map.MaxLightenBlue);
    const auto channel = [](int b, std::int16_t offset) {
        // An offset of 48 on a base of 200 gives 152, and an offset of -30 gives 230.
        return ClampChannel(static_cast<std::int16_t>(b - offset));
    };
    for (int y = 0; y < map.Height; ++y)
        for (int x = 0; x < map.Width; ++x) {
            const TTexel t = map.At(x, y);
            bitmap.Put(x, y, RGB(channel(red, t.Red), channel(green, t.Green), channel(blue, t.Blue)));
        }
    return bitmap;
}

}  // namespace kv
