#pragma once
// What a port's path leads to, learnt without opening it (opening a serial device raises its
// modem lines; opening the pty multiplexer makes a new terminal):
// - the device's identity, so that one device reached by two paths (its node and a link, two
//   links in /dev/serial/by-id) is known as one;
// - whether it is a serial device: a terminal device of the kernel's tty class, or the slave of a
//   pseudo-terminal (the device simulator's port). Not serial: anything that is no character
//   device, memory devices such as /dev/null and /dev/zero, the pty multiplexer /dev/ptmx, the
//   controlling terminal /dev/tty, the console and the virtual consoles. Where the kernel's
//   table of devices (sysfs) is missing, every character device but the memory devices and
//   those above counts as serial.
//
// On Windows a port has one name, COMn (or \\.\COMn): it is the serial device of its number.
//
// Pure queries of the file system, any thread.

#include <cstdint>
#include <string>

namespace kv {

// Equal for every path that leads to the same device (or, for anything that is no device, the
// same file).
struct TNodeId {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    bool operator==(const TNodeId&) const = default;
};

enum TNodeKind : uint8_t {
    nkMissing,    // nothing there (or a link that leads nowhere)
    nkSerial,
    nkNotSerial,
};

struct TDeviceNode {
    TNodeKind Kind = nkMissing;
    TNodeId Id;
};

// Follows links. sysCharFolder: the kernel's table of character devices by number.
TDeviceNode InspectNode(const std::string& path, const std::string& sysCharFolder = "/sys/dev/char");

}  // namespace kv
