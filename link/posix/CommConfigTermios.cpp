// The control block on a POSIX terminal: termios flags and speeds.
#include "link/posix/CommConfigTermios.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kv {

namespace {

constexpr std::array<std::pair<uint32_t, speed_t>, 11> Speeds = {{
    {110, B110}, {300, B300}, {600, B600}, {1200, B1200}, {2400, B2400}, {4800, B4800},
    {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}}};

tcflag_t SizeFlag(uint8_t byteSize) {
    switch (byteSize) {
        case 6: return CS6;
        case 7: return CS7;
        case 8: return CS8;
        default: return CS5;  // termios has no 4-bit characters: the nearest it has
    }
}

tcflag_t ParityFlags(uint8_t parity) {
    switch (parity) {
        case paOdd: return PARENB | PARODD;
        case paEven: return PARENB;
        case paMark: return PARENB | CMSPAR | PARODD;
        case paSpace: return PARENB | CMSPAR;
        default: return 0;
    }
}

}  // namespace

bool DcbToTermios(const TDcb& dcb, termios& t) {
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                   IXANY | INPCK | IGNPAR | IMAXBEL);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t.c_cflag |= CREAD | CLOCAL | SizeFlag(dcb.ByteSize) | ParityFlags(dcb.Parity);
    if (dcb.StopBits != sb10) t.c_cflag |= CSTOPB;  // 1.5 stop bits is CSTOPB on 5-bit chars
    if ((dcb.Flags & dfOutxCtsFlow) || (dcb.Flags & dfRtsMask) == dfRtsHandshake)
        t.c_cflag |= CRTSCTS;
    if (dcb.Flags & dfOutX) t.c_iflag |= IXON;
    if (dcb.Flags & dfInX) t.c_iflag |= IXOFF;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    t.c_cc[VSTART] = dcb.XonChar;
    t.c_cc[VSTOP] = dcb.XoffChar;
    const auto speed = std::find_if(Speeds.begin(), Speeds.end(),
                                    [&](auto entry) { return entry.first == dcb.BaudRate; });
    return speed != Speeds.end() && cfsetispeed(&t, speed->second) == 0 &&
           cfsetospeed(&t, speed->second) == 0;
}

}  // namespace kv
