#pragma once
// The control block (link/CommConfig.h) in POSIX termios terms.

#include "link/CommConfig.h"

#include <termios.h>

namespace kv {

// Writes the control block into a termios record: raw mode, receiver on, modem lines ignored for
// carrier, whatever the rate. Parity is generated and checked by the driver, but the line
// discipline does not check it: a byte with a parity error arrives unchanged (not as 0x00) and the
// error shows in the driver's error counters. The rate goes in as well when termios has a speed
// for it; false when it has not (14400, 56000, 128000, 256000): the caller then sets it through
// the kernel's arbitrary-rate interface.
bool DcbToTermios(const TDcb& dcb, termios& tio);

}  // namespace kv
