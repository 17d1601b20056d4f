// The plain (classic 16-colour) caption-button pictures, read from their letter maps.
#include "skin/draw/KR_SBTNCMaps.h"
#include "skin/draw/KR_SBTNCSets.h"
#include "skin/draw/KR_SBTNCText.h"

namespace kv {

namespace {

constexpr int kPlainSize = 19;
constexpr int kMapGap = 3;

const std::vector<TLetterColor> kPlainLetters{
    {'.', 0xC0C0C0}, {'g', 0x808080}, {'o', 0xFFFFFF}, {'#', 0x000000},
    {'m', 0x000080}, {'R', 0x0000FF}, {'n', 0x800000}, {'B', 0xFF0000},
};

std::vector<TGlyphPicture> ParsePlainSet() {
    const char* const maps[kSysGlyphRoles] = {kPlainCloseMap, kPlainHelpMap, kPlainMaximizeMap,
                                              kPlainMinimizeMap, kPlainRestoreMap};
    std::vector<TGlyphPicture> set;
    for (const char* map : maps) {
        std::vector<std::string> pictures =
            SplitLetterPictures(map, kPlainSize, kSysGlyphStates, kMapGap);
        // The maps are constant text; a damaged one shows bare faces rather than shifting roles.
        pictures.resize(kSysGlyphStates, std::string(kPlainSize * kPlainSize, '.'));
        for (const std::string& letters : pictures)
            set.push_back({kPlainSize, ColorLetters(letters, kPlainLetters, 0xC0C0C0)});
    }
    return set;
}

}  // namespace

const std::vector<TGlyphPicture>& PlainGlyphSet() {
    static const std::vector<TGlyphPicture> set = ParsePlainSet();
    return set;
}

}  // namespace kv
