#pragma once
// KR_TEXTURE: the five background textures of the skinned form.
//
// A tile is a 32 x 32 grid of signed per-channel offsets, not a picture: LoadTextureMap copies
// the chosen tile into a map, BuildTextureTile subtracts it from a base colour (a positive
// offset darkens) into a picture of the kit that the form then uses as its brush pattern. The header
// of every tile holds its extreme offsets; BuildTextureTile moves the base colour just far
// enough from black and white that no pixel needs clipping.
//
// The map is sized to the tile (texels outside it read as zero). Threading: any thread; the
// tiles are constant data.

#include "skin/draw/KR_GDI.h"

#include <array>
#include <cstdint>

namespace kv {

struct TTexel {
    std::int16_t Reserved = 0;
    std::int16_t Red = 0;
    std::int16_t Green = 0;
    std::int16_t Blue = 0;
};

struct TTextureMap {
    static constexpr int kCapacity = 32;

    std::array<TTexel, kCapacity * kCapacity> Texels{};  // texel (x, y) is element x*32 + y
    std::uint8_t Width = 0;
    std::uint8_t Height = 0;
    std::int16_t MaxDarkenRed = 0;
    std::int16_t MaxLightenRed = 0;
    std::int16_t MaxDarkenGreen = 0;
    std::int16_t MaxLightenGreen = 0;
    std::int16_t MaxDarkenBlue = 0;
    std::int16_t MaxLightenBlue = 0;

    // Texel (x, y); a zero texel outside the tile.
    TTexel At(int x, int y) const;
};

// Fills the map with tile `kind` (itSand .. itLeather). itNone, which the form never asks for,
// gives a 32 x 32 map of zero offsets: the plain base colour.
void LoadTextureMap(TInvoiceTexture kind, TTextureMap& map);

// The map rendered over baseColor (a system colour is resolved first), map.Width x map.Height.
TKRBitmap TextureTile(const TTextureMap& map, TColor baseColor);

// 0 below 0, 255 above 255, else the value.
std::uint8_t ClampChannel(std::int16_t value);

}  // namespace kv
