#pragma once
// Line rates that termios has no speed for, through the kernel's termios2 interface (BOTHER).
// Kept apart from <termios.h>, whose record clashes with the kernel's.

#include <cstdint>
#include <optional>

namespace kv {

// Sets fd's input and output rate to bits per second; 0, or the errno of the failure.
int SetArbitraryRate(int fd, uint32_t bits);

// The output rate the driver has in force on fd (on a pseudo-terminal's master: its slave's).
std::optional<uint32_t> ArbitraryRate(int fd);

}  // namespace kv
