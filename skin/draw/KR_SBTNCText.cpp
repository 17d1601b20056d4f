/*
 * Turns pictures written as text into letters and then into colours. SplitLetterPictures cuts the
 * text into rows, checks them against the wanted layout and copies each square out column by
 * column; ColorLetters then maps such a letter string to colours of the same order and length. No
 * state is kept between calls, and bad input gives an empty list instead of an error.
 */
#include "skin/draw/KR_SBTNCText.h"

#include <algorithm>

namespace kv {

namespace {

// The rows are views into text and copy nothing. An empty line inside the picture is kept, and a
// line of spaces counts as a row even at the ends.
std::vector<std::string_view> PictureRows(std::string_view text) {
    std::vector<std::string_view> rows;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        rows.push_back(text.substr(0, end));
        // A last line without a newline has end equal to the size, so end + 1 must be capped
        // before the prefix is removed.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    while (!rows.empty() && rows.front().empty()) rows.erase(rows.begin());
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

}  // namespace

std::vector<std::string> SplitLetterPictures(std::string_view text, int size, int count, int gap) {
    const std::vector<std::string_view> rows = PictureRows(text);
    // Four pictures of size 7 with gap 1 need 4 * 7 + 3 * 1 = 31 columns. Longer rows pass, and
    // their tail is ignored.
    const std::size_t width = static_cast<std::size_t>(count * size + (count - 1) * gap);
    if (size <= 0 || count <= 0 || rows.size() != static_cast<std::size_t>(size)) return {};
    if (std::any_of(rows.begin(), rows.end(), [&](std::string_view r) { return r.size() < width; }))
        return {};

    std::vector<std::string> pictures(static_cast<std::size_t>(count),
                                      std::string(static_cast<std::size_t>(size * size), ' '));
    // With size 7 and gap 1, column 2 of picture 1 is read from text column 1 * 8 + 2 = 10 and
    // goes to elements 14..20.
    for (int p = 0; p < count; ++p)
        for (int x = 0; x < size; ++x)
            for (int y = 0; y < size; ++y)
                pictures[p][x * size + y] = rows[y][p * (size + gap) + x];
    return pictures;
}

std::vector<TColor> ColorLetters(const std::string& letters, const std::vector<TLetterColor>& table,
                                 TColor fallback) {
    std::vector<TColor> colors;
    colors.reserve(letters.size());
    for (char letter : letters) {
        // The first entry wins when a letter occurs twice in the table.
        const auto it = std::find_if(table.begin(), table.end(),
                                     [letter](const TLetterColor& e) { return e.Letter == letter; });
        colors.push_back(it == table.end() ? fallback : it->Color);
    }
    return colors;
}

}  // namespace kv
