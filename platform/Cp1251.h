#pragma once
// Windows Cyrillic code page 1251 <-> UTF-8, for the byte formats that carry 8-bit texts (the
// settings file of older installations, device names on the line).
//
// Cp1251ToUtf8 never fails: the one unassigned byte (0x98) becomes U+0098, so any byte string
// comes back unchanged from Utf8ToCp1251.
// Utf8ToCp1251 turns every character that code page 1251 cannot hold, and every malformed UTF-8
// sequence, into '?'; *lossless (when given) tells whether that never happened.
// IsValidUtf8: well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
// Pure functions, safe from any thread.

#include <string>
#include <string_view>

namespace kv {

std::string Cp1251ToUtf8(std::string_view text);
std::string Utf8ToCp1251(std::string_view text, bool* lossless = nullptr);
bool IsValidUtf8(std::string_view text);

}  // namespace kv
