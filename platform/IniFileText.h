#pragma once
// The INI file's text rules, internal to TIniFile: which encoding a file's bytes are read in,
// and the reversible form of a value that no line of the file could hold as it is.
//
// Encoding: a file with a UTF-8 byte order mark is UTF-8; one whose first line is the comment
// Cp1251Mark is code page 1251; otherwise it is UTF-8 when more of its lines with bytes above
// 0x7F are well-formed UTF-8 than not (one bad line, such as a file name from another system,
// does not turn a UTF-8 file into code page 1251), else code page 1251. The writer adds the mark
// or the byte order mark where the bytes it writes would otherwise be read in the other
// encoding.
//
// Values: a value that is not well-formed UTF-8, holds a line break or a NUL, or looks like the
// escaped form itself, is written as "@Bytes(...)" with such bytes and "%" as "%XX" (upper-case
// hex); every other character stays as it is. A value of that form is read back byte for byte;
// one with a malformed escape reads as it stands.
// Pure functions, any thread.

#include <string>
#include <string_view>

namespace kv::ini {

inline constexpr std::string_view Cp1251Mark = "; charset=windows-1251";

bool ReadsAsUtf8(std::string_view bytes);
bool IsAscii(std::string_view bytes);

std::string EscapeValue(const std::string& value);
std::string UnescapeValue(const std::string& value);

}  // namespace kv::ini
