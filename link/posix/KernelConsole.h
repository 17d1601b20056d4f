#pragma once
// The kernel's console: the terminals named in the tty class's console/active file, those whose
// console attribute says Y, and /dev/console itself, known by their device numbers so that any
// path to them (a link in a watched folder, a node a port map names) is recognised. A port is
// never opened there: a wake byte and the line settings would go to the system console.
//
// Threading: IsKernelConsole from any thread; SetTtyClassFolder before ports open.

#include <string>

namespace kv {

bool IsKernelConsole(const std::string& path);

// Where the kernel's tty class is read; /sys/class/tty unless a test names a tree of its own.
void SetTtyClassFolder(const std::string& folder);

}  // namespace kv
