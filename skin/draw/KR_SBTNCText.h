#pragma once
// Pictures kept as text: one letter per pixel, rows from the top, several square pictures of one
// size side by side with a fixed gap of blanks between them. The caption-button and menu-glyph
// pictures are held this way so that the source shows them as they look.
//
// Pure; any thread.

#include "skin/draw/KR_TYPE.h"

#include <string>
#include <string_view>
#include <vector>

namespace kv {

// The letters of the pictures in `text`, each picture column by column (element x*size + y is
// the letter at column x, row y). Blank lines at either end of `text` are ignored. A text that
// does not hold `count` pictures of `size` x `size` yields an empty list.
std::vector<std::string> SplitLetterPictures(std::string_view text, int size, int count, int gap);

// One colour per letter; a letter missing from the table yields `fallback`.
struct TLetterColor {
    char Letter;
    TColor Color;
};

std::vector<TColor> ColorLetters(const std::string& letters, const std::vector<TLetterColor>& table,
                                 TColor fallback);

}  // namespace kv
