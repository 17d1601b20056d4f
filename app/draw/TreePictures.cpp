#include "app/draw/TreePictures.h"

#include <array>
#include <string_view>

namespace kv {
namespace {

struct TInk {
    char Key = 0;
    TColor Color = 0;
};

// One picture a pixel at a time, so that every front end shows the very same pixels: a row
// per line, '.' transparent, every other character an ink of the picture.
struct TArt {
    int Index;
    std::array<TInk, 4> Inks;
    std::array<std::string_view, TreeImageSide> Rows;
};

constexpr TInk FolderEdge{'a', RGB(128, 96, 0)};
constexpr TInk FolderFace{'b', RGB(240, 200, 80)};
constexpr TInk DeviceEdge{'a', RGB(40, 40, 40)};

constexpr std::array<std::string_view, TreeImageSide> DeviceRows = {
    "................", "................", "................", "..aaaaaaaaaaaa..",
    "..abbbbbbbbbba..", "..abaaaabbbbba..", "..abaccabbbbba..", "..abaaaabbbbba..",
    "..abbbbbbbbbba..", "..abbbbbbbbbba..", "..abaaaaaaabba..", "..abbbbbbbbbba..",
    "..abbbbbbbbbba..", "..aaaaaaaaaaaa..", "................", "................"};

constexpr TArt Arts[] = {
    {0,  // a console with its screen and keyboard
     {{{'a', RGB(30, 30, 60)}, {'b', RGB(70, 110, 170)}, {'c', RGB(200, 230, 255)},
       {'d', RGB(120, 120, 120)}}},
     {"................", "................", ".aaaaaaaaaaaaaa.", ".abbbbbbbbbbbba.",
      ".abaaaaaaaaaaba.", ".abaccccccccaba.", ".abaccccccccaba.", ".abaccccccccaba.",
      ".abaccccccccaba.", ".abaaaaaaaaaaba.", ".abbbbbbbbbbbba.", ".aaaaaaaaaaaaaa.",
      "....aaaaaaaa....", "....adddddda....", "....aaaaaaaa....", "................"}},
    {17,  // a closed folder
     {{FolderEdge, FolderFace}},
     {"................", "................", ".aaaaaa.........", ".abbbba.........",
      ".aaaaaaaaaaaaaa.", ".abbbbbbbbbbbba.", ".abbbbbbbbbbbba.", ".abbbbbbbbbbbba.",
      ".abbbbbbbbbbbba.", ".abbbbbbbbbbbba.", ".abbbbbbbbbbbba.", ".abbbbbbbbbbbba.",
      ".abbbbbbbbbbbba.", ".abbbbbbbbbbbba.", ".aaaaaaaaaaaaaa.", "................"}},
    {18,  // an open folder
     {{FolderEdge, FolderFace, {'c', RGB(255, 230, 140)}}},
     {"................", "................", ".aaaaaa.........", ".abbbba.........",
      ".aaaaaaaaaaaaaa.", ".abbbbbbbbbbbba.", ".abbbbbbbbbbbba.", ".abaaaaaaaaaaaaa",
      ".aaccccccccccca.", ".aaccccccccccca.", ".aaccccccccccca.", ".acccccccccccaa.",
      ".acccccccccccaa.", ".acccccccccccaa.", ".aaaaaaaaaaaaaa.", "................"}},
    {21,  // a device, grey with a green lamp
     {{DeviceEdge, {'b', RGB(190, 190, 190)}, {'c', RGB(60, 160, 60)}}},
     DeviceRows},
    {22,  // the chosen device, blue with a yellow lamp
     {{DeviceEdge, {'b', RGB(90, 150, 230)}, {'c', RGB(255, 255, 120)}}},
     DeviceRows},
};

TColor InkOf(const TArt& art, char key) {
    for (const TInk& ink : art.Inks)
        if (ink.Key == key) return ink.Color;
    return TreeImageTransparent;
}

}  // namespace

TKRBitmap PaintTreeImage(int index) {
    TKRBitmap image(TreeImageSide, TreeImageSide);
    image.Fill(TreeImageTransparent);
    for (const TArt& art : Arts) {
        if (art.Index != index) continue;
        for (int y = 0; y < TreeImageSide; ++y)
            for (int x = 0; x < TreeImageSide; ++x) image.Put(x, y, InkOf(art, art.Rows[y][x]));
    }
    return image;
}

}  // namespace kv
