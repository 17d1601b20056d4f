#pragma once
// The program versions the update decision compares.
//
// Pure functions; safe from any thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// The byte-command device's version text: major in upper-case hexadecimal, one digit below 10
// and two from 10 on, ".", minor as two hexadecimal digits (1.23, 12.05, 0A.00).
std::string FormatDeviceVersion(uint8_t major, uint8_t minor);

// A dotted version as one number: value := value * 256 + part, from the left, each part a
// decimal number; a part that is not one (empty, letters, too large) counts as 0. The
// arithmetic wraps at 2^32. "1.23" gives 279.
uint32_t ParseVersion(std::string_view text);

}  // namespace kv
