#pragma once
// Small UTF-8 helpers for the text converters and the INI file. Pure functions, any thread.

#include <string>
#include <string_view>

namespace kv {

// Decodes the character at text[pos] and moves pos past it. A malformed sequence (bad lead or
// continuation byte, overlong form, surrogate, above U+10FFFF, cut short) gives false and moves
// pos past its first byte only, so a caller can go on.
bool NextUtf8(std::string_view text, size_t& pos, char32_t& ch);

void AppendUtf8(std::string& out, char32_t ch);

// Lower case for Latin and Cyrillic letters (Russian and the other letters of code page 1251);
// every other character, and malformed bytes, pass unchanged.
std::string FoldCase(std::string_view text);

}  // namespace kv
