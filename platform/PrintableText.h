#pragma once
// Texts shown to people on a terminal or in a log line, made safe: a file or link name may hold
// a newline or an escape sequence, and a device may answer with any bytes. Nothing in the result
// can break a line or drive a terminal. Machine-read output (JSON) takes the text as it is.
//
// Pure functions, any thread.

#include <string>
#include <string_view>

namespace kv {

// Control characters as "\n", "\r", "\t", "\xHH" (C0, DEL) or "\u00HH" (C1); a byte that is
// not part of well-formed UTF-8 as "\xHH". Everything else passes unchanged, a backslash too: a
// Windows path printed is a path that can be copied back.
std::string PrintableName(std::string_view text);

// A whole text on one line: its line breaks (CR LF, as the message boxes break lines) become one
// space each, everything else as PrintableName.
std::string PrintableLine(std::string_view text);

}  // namespace kv
