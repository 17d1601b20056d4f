// The seven skinned caption-button sets (21 x 21). All share one geometry, the class map; each
// pixel takes its colour from the set's row for the state. The face shades from its top colour
// through its middle to its bottom colour between rows 2 and 18, under a highlight on row 1 and
// over a darker row 19; its outer columns lean slightly towards the ring.
#include "skin/draw/KR_SBTNCMaps.h"
#include "skin/draw/KR_SBTNCSets.h"
#include "skin/draw/KR_SBTNCText.h"

#include <algorithm>
#include <array>

namespace kv {

namespace {

constexpr int kSkinnedSize = 21;
constexpr int kMapGap = 3;
// The caption's light area behind the buttons, which the corner pixels fade into.
constexpr TColor kCaptionBehind = 0xD8D4D0;

struct TSkinnedColors {
    TColor Ring, FaceTop, FaceMiddle, FaceBottom, Outline, Fill, Light, CloseTop, CloseBottom,
        Cross;
};

// Per set (1..7) the four states normal, hot, pressed, disabled.
constexpr std::array<TSkinnedColors, kSkinnedSetCount * kSysGlyphStates> kSkinnedColors{{
    // ctDefault/ctW2K: normal, hot, pressed, disabled
    {0xF6F3F0, 0xEF6F33, 0xF66F29, 0xDD4E0C, 0xF6F3F0, 0xF6F3F0, 0xF6773D, 0x3557E5, 0x0D3CD8, 0xF5F6F9},
    {0xF6F3F0, 0xF6773D, 0xF68833, 0xE96F15, 0xF6F3F0, 0xF6F3F0, 0xF6A93D, 0x5368F9, 0x3F57F9, 0xF5F6F9},
    {0xF6F3F0, 0xA0460C, 0xB8570C, 0xB8570C, 0xD7A079, 0xD7A079, 0xAC4E0C, 0x173CA5, 0x2145D2, 0x8694DF},
    {0x7B7B7B, 0xCDCDCD, 0xBEBEBE, 0xA0A0A0, 0x313131, 0x7B7B7B, 0xD5D5D5, 0xD5D5D5, 0xA8A8A8, 0xD5D5D5},
    // ctTeal: normal, hot, pressed, disabled
    {0xF3F3F1, 0xC1C18F, 0xA8A886, 0x979774, 0x343424, 0x76765A, 0xC9C998, 0x3557E0, 0x0D3CD4, 0xF5F6F9},
    {0xF3F3F1, 0xDADABB, 0xD1D1B2, 0xA8A886, 0x343424, 0x7E7E6B, 0xDADABB, 0x5368F9, 0x3F57F9, 0xF5F6F9},
    {0xF3F3F1, 0x87876B, 0xA8A87D, 0xC9C998, 0x343424, 0x76765A, 0xC9C998, 0x173CA4, 0x2145CE, 0x8694DA},
    {0x7B7B7B, 0xCDCDCD, 0xBEBEBE, 0xA0A0A0, 0x313131, 0x7B7B7B, 0xD5D5D5, 0xD5D5D5, 0xA8A8A8, 0xD5D5D5},
    // ctOlive: normal, hot, pressed, disabled
    {0xF3F5F4, 0x75A494, 0x669D8D, 0x577B72, 0xF3F5F4, 0xF3F5F4, 0x6E9D8D, 0x3557E0, 0x0D3CD4, 0xF5F6F9},
    {0xF3F5F4, 0x8BC5B6, 0x7CBFAF, 0x669D94, 0xF3F5F4, 0xF3F5F4, 0x7CBFAF, 0x5368F9, 0x3F57F9, 0xF5F6F9},
    {0xF3F5F4, 0x576E6B, 0x577472, 0x577472, 0xC7E0D8, 0xC7E0D8, 0x577472, 0x173CA4, 0x2145CE, 0x8694DA},
    {0x7B7B7B, 0xCDCDCD, 0xBEBEBE, 0xA0A0A0, 0x313131, 0x7B7B7B, 0xD5D5D5, 0xD5D5D5, 0xA8A8A8, 0xD5D5D5},
    // ctBlue: normal, hot, pressed, disabled
    {0xF6F3F0, 0xEF6F33, 0xF66F29, 0xDD4E0C, 0xF6F3F0, 0xF6F3F0, 0xF6773D, 0x3557E5, 0x0D3CD8, 0xF5F6F9},
    {0xF6F3F0, 0xF6773D, 0xF68833, 0xE96F15, 0xF6F3F0, 0xF6F3F0, 0xF6A93D, 0x5368F9, 0x3F57F9, 0xF5F6F9},
    {0xF6F3F0, 0xA0460C, 0xB8570C, 0xB8570C, 0xD7A079, 0xD7A079, 0xAC4E0C, 0x173CA5, 0x2145D2, 0x8694DF},
    {0x7B7B7B, 0xCDCDCD, 0xBEBEBE, 0xA0A0A0, 0x313131, 0x7B7B7B, 0xD5D5D5, 0xD5D5D5, 0xA8A8A8, 0xD5D5D5},
    // ctXP: normal, hot, pressed, disabled
    {0xF6F3F0, 0xEF6F33, 0xF66F29, 0xDD4E0C, 0xF6F3F0, 0xF6F3F0, 0xF6773D, 0x3657E0, 0x0D3CD8, 0xF9F6F8},
    {0xF6F3F0, 0xF6773D, 0xF68833, 0xE96F15, 0xF6F3F0, 0xF6F3F0, 0xF6A93D, 0x5568F8, 0x4057F8, 0xF9F6F8},
    {0xF6F3F0, 0xA0460C, 0xB8570C, 0xB8570C, 0xD7A079, 0xD7A079, 0xAC4E0C, 0x173CA0, 0x2145D0, 0x8894D8},
    {0x7E7B7B, 0xCCCDCD, 0xBCBEBE, 0xA5A0A0, 0x313131, 0x7E7B7B, 0xD3D5D5, 0xD3D5D5, 0xADA8A8, 0xD3D5D5},
    // ctSilver: normal, hot, pressed, disabled
    {0x8D726A, 0xF7EDED, 0xD6CACA, 0xB69E9E, 0x3C2C2C, 0x8D6A72, 0xF7F6F6, 0x8791F0, 0x595AC5, 0xF5F5F7},
    {0x856A61, 0xF7F6F6, 0xE6DBDB, 0xC6A79E, 0x3C2C2C, 0x8D6A72, 0xF7F6F6, 0x99ACF7, 0x595ADB, 0xF5F5F7},
    {0x6C584F, 0xAD8D8D, 0xCEC1C1, 0xF7F6F6, 0x3C2C2C, 0x8D6A72, 0xF7F6F6, 0xB5E3F7, 0x99ACF7, 0xF5F5F7},
    {0x7E7B7B, 0xCCCDCD, 0xBDBEBE, 0xA5A0A0, 0x313131, 0x7E7B7B, 0xD4D5D5, 0xD4D5D5, 0xADA8A8, 0xD4D5D5},
    // ctGreen: normal, hot, pressed, disabled
    {0xF5F7F5, 0x12EF12, 0x08E808, 0x08AA08, 0x086508, 0x088C08, 0x31E031, 0x3558E0, 0x0D3DD4, 0xF5FAF9},
    {0xF5F7F5, 0xA2F7A2, 0x98EF98, 0x79C179, 0x274727, 0x5A8C5A, 0xA2F7A2, 0x536AF9, 0x3F58F9, 0xF5FAF9},
    {0xF5F7F5, 0x08A308, 0x12BA12, 0x12E012, 0x085E08, 0x088C08, 0x12E012, 0x173DA4, 0x2146CE, 0x8697DA},
    {0x7B7B7B, 0xCDCDCD, 0xBEBEBE, 0xA0A0A0, 0x313131, 0x7B7B7B, 0xD5D5D5, 0xD5D5D5, 0xA8A8A8, 0xD5D5D5},
}};

int Channel(TColor c, int shift) { return static_cast<int>(c >> shift & 0xFF); }

// The colour `num`/`den` of the way from `from` to `to`, per channel, rounded.
TColor Mix(TColor from, TColor to, int num, int den) {
    TColor result = 0;
    for (int shift : {0, 8, 16}) {
        const int a = Channel(from, shift);
        const int step = (Channel(to, shift) - a) * num;
        const int v = a + (2 * step + (step >= 0 ? den : -den)) / (2 * den);
        result |= static_cast<TColor>(std::clamp(v, 0, 255)) << shift;
    }
    return result;
}

// The restore pictures carry every channel rounded to a multiple of 16.
TColor Coarse(TColor c) {
    TColor result = 0;
    for (int shift : {0, 8, 16})
        result |= static_cast<TColor>(std::min(255, (Channel(c, shift) + 8) / 16 * 16)) << shift;
    return result;
}

TColor FaceColor(const TSkinnedColors& c, bool close, int x, int y) {
    const TColor top = close ? c.CloseTop : c.FaceTop;
    const TColor bottom = close ? c.CloseBottom : c.FaceBottom;
    const TColor middle = close ? Mix(top, bottom, 1, 2) : c.FaceMiddle;
    TColor row;
    if (y <= 1) row = Mix(top, 0xFFFFFF, 1, 2);
    else if (y <= 10) row = Mix(top, middle, y - 2, 8);
    else if (y <= 18) row = Mix(middle, bottom, y - 10, 8);
    else row = Mix(bottom, 0x000000, 1, 5);
    return (x == 1 || x == kSkinnedSize - 2) ? Mix(row, c.Ring, 1, 4) : row;
}

TColor ClassColor(const TSkinnedColors& c, bool close, bool disabled, char letter, int x, int y) {
    const bool outermost = (x == 0 || x == kSkinnedSize - 1) && (y == 0 || y == kSkinnedSize - 1);
    switch (letter) {
    case '+': return c.Ring;
    case 'c': return Mix(c.Ring, kCaptionBehind, outermost ? 3 : 1, outermost ? 4 : 2);
    case 'D': return c.Outline;
    case 'M': return c.Fill;
    case 'L': return c.Light;
    case 'X': return c.Cross;
    case 'E': return disabled ? c.Outline : Mix(c.CloseBottom, 0x000000, 1, 2);
    default: return FaceColor(c, close, x, y);
    }
}

std::vector<TGlyphPicture> PaintSet(int set, const std::vector<std::string>& classes) {
    std::vector<TGlyphPicture> pictures;
    for (int role = 0; role < kSysGlyphRoles; ++role) {
        const bool close = role == 0;
        const bool restore = role == kSysGlyphRoles - 1;
        for (int state = 0; state < kSysGlyphStates; ++state) {
            const TSkinnedColors& c = kSkinnedColors[(set - 1) * kSysGlyphStates + state];
            TGlyphPicture picture{kSkinnedSize, {}};
            for (int x = 0; x < kSkinnedSize; ++x)
                for (int y = 0; y < kSkinnedSize; ++y) {
                    const char letter = classes[role][x * kSkinnedSize + y];
                    const TColor color = ClassColor(c, close, state == 3, letter, x, y);
                    picture.Pixels.push_back(restore ? Coarse(color) : color);
                }
            pictures.push_back(std::move(picture));
        }
    }
    return pictures;
}

std::array<std::vector<TGlyphPicture>, kSkinnedSetCount> PaintAllSets() {
    std::vector<std::string> classes =
        SplitLetterPictures(kSkinnedClassMap, kSkinnedSize, kSysGlyphRoles, kMapGap);
    // The map is constant text; a damaged one shows bare faces rather than reading past it.
    classes.resize(kSysGlyphRoles, std::string(kSkinnedSize * kSkinnedSize, '.'));
    std::array<std::vector<TGlyphPicture>, kSkinnedSetCount> sets;
    for (int set = 1; set <= kSkinnedSetCount; ++set) sets[set - 1] = PaintSet(set, classes);
    return sets;
}

}  // namespace

const std::vector<TGlyphPicture>& SkinnedGlyphSet(int set) {
    static const std::array<std::vector<TGlyphPicture>, kSkinnedSetCount> sets = PaintAllSets();
    return sets[static_cast<std::size_t>(std::clamp(set, 1, kSkinnedSetCount) - 1)];
}

}  // namespace kv
