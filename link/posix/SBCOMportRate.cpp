// The arbitrary-rate interface of the kernel's terminals.
#include "link/posix/SBCOMportRate.h"

#include <asm/termbits.h>
#include <cerrno>
#include <sys/ioctl.h>

namespace kv {

int SetArbitraryRate(int fd, uint32_t bits) {
    termios2 tio{};
    if (ioctl(fd, TCGETS2, &tio) != 0) return errno;
    tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    tio.c_ispeed = tio.c_ospeed = bits;
    return ioctl(fd, TCSETS2, &tio) == 0 ? 0 : errno;
}

std::optional<uint32_t> ArbitraryRate(int fd) {
    termios2 tio{};
    if (ioctl(fd, TCGETS2, &tio) != 0) return std::nullopt;
    return tio.c_ospeed;
}

}  // namespace kv
