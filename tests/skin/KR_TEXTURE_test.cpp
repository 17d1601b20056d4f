// Texture tiles: their headers, their character, and how they render over a base colour.
#include "skin/qt/KR_TEXTURE.h"

#include "KR_TestPalette.h"
#include "skin/qt/KR_GDI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

namespace kv {
namespace {

// The tiles with a pattern. itNone is left out because the range and character checks need texels
// that vary.
constexpr TInvoiceTexture kTextures[] = {itSand, itCanvas, itAbrasive, itGranite, itLeather};

TTextureMap Load(TInvoiceTexture kind) {
    TTextureMap map;
    LoadTextureMap(kind, map);
    return map;
}

using TChannel = std::function<int(const TTexel&)>;
// These selectors let one set of statistics serve the three channels. Red is the default, which is
// enough for a grey tile because its channels are equal.
const TChannel kRed = [](const TTexel& t) { return t.Red; };
const TChannel kGreen = [](const TTexel& t) { return t.Green; };
const TChannel kBlue = [](const TTexel& t) { return t.Blue; };

// Pearson correlation of each texel with its neighbour at (x + dx, y + dy), inside the tile.
double Correlation(const TTextureMap& map, int dx, int dy, const TChannel& channel = kRed) {
    // Pairs whose neighbour would fall outside are dropped and not wrapped, so a step of (1, 0)
    // leaves 31 * 32 = 992 pairs. The two lists cover different texels, hence a mean for each.
    std::vector<double> a, b;
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y)
            if (x + dx >= 0 && x + dx < 32 && y + dy >= 0 && y + dy < 32) {
                a.push_back(channel(map.At(x, y)));
                b.push_back(channel(map.At(x + dx, y + dy)));
            }
    const auto mean = [](const std::vector<double>& v) {
        double s = 0;
        for (double e : v) s += e;
        return s / static_cast<double>(v.size());
    };
    const double ma = mean(a), mb = mean(b);
    double sab = 0, saa = 0, sbb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    // Needs a channel that varies: on a constant one both sums are zero and the result is not a
    // number, which fails every comparison.
    return sab / std::sqrt(saa * sbb);
}

// The set is sorted, so its first element is the minimum, its last the maximum and its size the
// number of distinct values.
std::set<int> Levels(const TTextureMap& map, const TChannel& channel = kRed) {
    std::set<int> levels;
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y) levels.insert(channel(map.At(x, y)));
    return levels;
}

// Zero means that red, green and blue are equal in every texel, so the tile is pure grey.
int LargestChannelGap(const TTextureMap& map) {
    int gap = 0;
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y) {
            const TTexel t = map.At(x, y);
            gap = std::max({gap, std::abs(t.Red - t.Green), std::abs(t.Red - t.Blue),
                            std::abs(t.Green - t.Blue)});
        }
    return gap;
}

TEST(TextureMap, HeaderHoldsTheExtremesThatOccurInTheTile) {
    for (const TInvoiceTexture kind : kTextures) {
        const TTextureMap map = Load(kind);
        SCOPED_TRACE(static_cast<int>(kind));
        EXPECT_EQ(map.Width, 32);
        EXPECT_EQ(map.Height, 32);
        const struct { TChannel channel; int darken, lighten; } channels[] = {
            {kRed, map.MaxDarkenRed, map.MaxLightenRed},
            {kGreen, map.MaxDarkenGreen, map.MaxLightenGreen},
            {kBlue, map.MaxDarkenBlue, map.MaxLightenBlue},
        };
        for (const auto& c : channels) {
            const std::set<int> levels = Levels(map, c.channel);
            // Texels are subtracted from the base colour, so the largest value darkens most and
            // the smallest, a negative one, lightens most. Hence the maximum is compared with
            // darken and the minimum with lighten.
            EXPECT_EQ(*levels.rbegin(), c.darken);
            EXPECT_EQ(*levels.begin(), c.lighten);
        }
        for (int x = 0; x < 32; ++x)
            for (int y = 0; y < 32; ++y) ASSERT_EQ(map.At(x, y).Reserved, 0);
        // A position outside the 32 x 32 tile reads as a zero texel; it does not wrap round.
        EXPECT_EQ(map.At(32, 0).Red, 0);
        EXPECT_EQ(map.At(0, 254).Blue, 0);
    }
    const TTextureMap granite = Load(itGranite);
    EXPECT_EQ(granite.MaxDarkenRed, 100);
    EXPECT_EQ(granite.MaxLightenBlue, -48);
    const TTextureMap abrasive = Load(itAbrasive);
    EXPECT_EQ(abrasive.MaxDarkenGreen, 29);
    EXPECT_EQ(abrasive.MaxLightenBlue, -21);
}

TEST(TextureCharacter, SandIsFineWeaklyCorrelatedGrainWithAFaintCast) {
    const TTextureMap map = Load(itSand);
    const auto levels = Levels(map).size();
    EXPECT_GE(levels, 10u);
    EXPECT_LE(levels, 14u);
    // The tolerance is wide, 0.15 to 0.45, because the check describes the character of the grain
    // and not exact texels.
    EXPECT_NEAR(Correlation(map, 1, 0), 0.3, 0.15);
    EXPECT_NEAR(Correlation(map, 0, 1), 0.3, 0.15);
    EXPECT_LE(LargestChannelGap(map), 8);
    // Some difference between the channels is required, otherwise the tile would be grey and have
    // no cast.
    EXPECT_GT(LargestChannelGap(map), 0);
}

TEST(TextureCharacter, CanvasRepeatsEveryThreeTexelsBothWays) {
    const TTextureMap map = Load(itCanvas);
    const auto same = [](const TTexel& a, const TTexel& b) {
        return a.Red == b.Red && a.Green == b.Green && a.Blue == b.Blue;
    };
    // The comparison stops at the edge and does not wrap: 32 is not a multiple of 3, so the period
    // is broken where two tiles meet.
    for (int x = 0; x + 3 < 32; ++x)
        for (int y = 0; y + 3 < 32; ++y) {
            ASSERT_TRUE(same(map.At(x, y), map.At(x + 3, y))) << x << "," << y;
            ASSERT_TRUE(same(map.At(x, y), map.At(x, y + 3))) << x << "," << y;
        }
    EXPECT_LE(LargestChannelGap(map), 4);
    // Two levels would also repeat every three texels, so a richer weave is asked for separately.
    EXPECT_GT(Levels(map).size(), 2u);
}

TEST(TextureCharacter, AbrasiveIsUncorrelatedSmallNoisePerChannel) {
    const TTextureMap map = Load(itAbrasive);
    for (const TChannel& channel : {kRed, kGreen, kBlue}) {
        EXPECT_LT(std::abs(Correlation(map, 1, 0, channel)), 0.12);
        EXPECT_LT(std::abs(Correlation(map, 0, 1, channel)), 0.12);
        double sum = 0, squares = 0;
        for (int x = 0; x < 32; ++x)
            for (int y = 0; y < 32; ++y) {
                const int v = channel(map.At(x, y));
                sum += v;
                squares += v * v;
            }
        const double mean = sum / 1024;
        // The spread is the root of the mean square less the squared mean, over 32 * 32 = 1024
        // texels, and must lie between 8.5 and 13.5.
        EXPECT_NEAR(std::sqrt(squares / 1024 - mean * mean), 11, 2.5);
        EXPECT_NEAR(static_cast<double>(Levels(map, channel).size()), 30, 8);
    }
    // Counts texels whose red and green coincide. A grey tile would score 1024, while independent
    // noise agrees only by chance.
    int alike = 0;
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y) alike += map.At(x, y).Red == map.At(x, y).Green;
    EXPECT_LT(alike, 200) << "each channel has its own values";
}

TEST(TextureCharacter, GraniteIsGreyAndStreakedAlongTheRows) {
    const TTextureMap map = Load(itGranite);
    EXPECT_EQ(LargestChannelGap(map), 0);
    // Neighbours along a row resemble each other while neighbours in a column hardly do, and that
    // difference is what makes the streaks horizontal.
    EXPECT_GT(Correlation(map, 1, 0), 0.6);
    EXPECT_LT(std::abs(Correlation(map, 0, 1)), 0.2);
}

TEST(TextureCharacter, LeatherIsGreyWithDiagonalWavesAboutEightApart) {
    const TTextureMap map = Load(itLeather);
    EXPECT_EQ(LargestChannelGap(map), 0);
    EXPECT_GT(Correlation(map, -1, 1), 0.8) << "grain runs from upper right to lower left";
    // For a wave that depends on x + y with a length of 8, a step of (1, 1) advances by 2, a
    // quarter wave, where the correlation is near zero. A step of (-1, 1) stays on the same crest.
    EXPECT_LT(Correlation(map, 1, 1), 0.3);
    EXPECT_LT(Correlation(map, 4, 0), -0.5) << "half a wave along a row";
    EXPECT_GT(Correlation(map, 8, 0), 0.5) << "a whole wave along a row";
}

// Starts inverted, darkest at white and lightest at black, so that pixels can only move the two
// ends towards the real range.
struct TRange {
    TColor Darkest = 0xFFFFFF;
    TColor Lightest = 0;
};

// Darkest and lightest of a grey tile, judged by the red channel.
TRange GreyRange(const QImage& tile) {
    TRange r;
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x) {
            const TColor c = GetPixel(tile, x, y);
            if (GetRValue(c) < GetRValue(r.Darkest)) r.Darkest = c;
            if (GetRValue(c) > GetRValue(r.Lightest)) r.Lightest = c;
        }
    return r;
}

TEST(BuildTextureTile, KeepsEveryPixelInRangeOnWhiteAndBlack) {
    QImage tile;
    ASSERT_TRUE(BuildTextureTile(&tile, Load(itGranite), clWhite));
    EXPECT_EQ(tile.size(), QSize(32, 32));
    EXPECT_EQ(tile.depth(), 24);
    TRange r = GreyRange(tile);
    // Granite runs from 100 darker to 48 lighter. White cannot get lighter, so the base is first
    // lowered to 255 - 48 = 207, which makes the darkest pixel 207 - 100 = 107 and the lightest
    // exactly white.
    EXPECT_EQ(r.Darkest, RGB(107, 107, 107));
    EXPECT_EQ(r.Lightest, clWhite);

    ASSERT_TRUE(BuildTextureTile(&tile, Load(itLeather), clBlack));
    r = GreyRange(tile);
    EXPECT_EQ(r.Darkest, clBlack);
    // Over black the base is raised by the largest darkening instead, so the lightest pixel equals
    // the whole span of the leather tile, 131.
    EXPECT_EQ(r.Lightest, RGB(131, 131, 131));
}

TEST(BuildTextureTile, SandOverBlackAndWhiteReachesTheLimitsExactly) {
    const TTextureMap sand = Load(itSand);
    QImage black, white;
    ASSERT_TRUE(BuildTextureTile(&black, sand, clBlack));
    ASSERT_TRUE(BuildTextureTile(&white, sand, clWhite));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const TTexel t = sand.At(x, y);
            // The base moves for each channel by its own extreme: black rises to (48, 45, 48), and
            // white falls by 30, 29 and 30 to (225, 226, 225).
            ASSERT_EQ(GetPixel(black, x, y), RGB(48 - t.Red, 45 - t.Green, 48 - t.Blue));
            ASSERT_EQ(GetPixel(white, x, y), RGB(225 - t.Red, 226 - t.Green, 225 - t.Blue));
        }
}

TEST(BuildTextureTile, PlacesEachChannelOfEachTexelWhereItBelongs) {
    const TTextureMap abrasive = Load(itAbrasive);
    QImage tile;
    // This base leaves room on both sides for the small noise, so nothing is shifted and each
    // pixel is plainly base less texel. The independent channels and uncorrelated neighbours of
    // this tile would expose swapped channels or swapped x and y.
    ASSERT_TRUE(BuildTextureTile(&tile, abrasive, RGB(200, 100, 50)));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const TTexel t = abrasive.At(x, y);
            ASSERT_EQ(GetPixel(tile, x, y), RGB(200 - t.Red, 100 - t.Green, 50 - t.Blue))
                << x << "," << y;
        }
    // A second build into a fresh image must give identical pixels.
    QImage again;
    BuildTextureTile(&again, abrasive, RGB(200, 100, 50));
    EXPECT_EQ(again, tile);
}

TEST(BuildTextureTile, ResolvesSystemColoursAndRefusesAMissingBitmap) {
    test::TClassicPalette classic;
    QImage byName, byValue;
    BuildTextureTile(&byName, Load(itCanvas), clBtnFace);
    BuildTextureTile(&byValue, Load(itCanvas), 0xC0C0C0);
    EXPECT_EQ(byName, byValue);
    EXPECT_FALSE(BuildTextureTile(nullptr, Load(itCanvas), clBtnFace));

    QImage plain;
    // The itNone map adds nothing, so even the last pixel keeps the base colour.
    ASSERT_TRUE(BuildTextureTile(&plain, Load(itNone), RGB(1, 2, 3)));
    EXPECT_EQ(GetPixel(plain, 31, 31), RGB(1, 2, 3));
}

TEST(ClampChannel, CutsToAByte) {
    // The values sit just outside and exactly on both limits, and the last one is far below zero.
    EXPECT_EQ(ClampChannel(-1), 0);
    EXPECT_EQ(ClampChannel(0), 0);
    EXPECT_EQ(ClampChannel(255), 255);
    EXPECT_EQ(ClampChannel(256), 255);
    EXPECT_EQ(ClampChannel(-32768), 0);
}

}  // namespace
}  // namespace kv
