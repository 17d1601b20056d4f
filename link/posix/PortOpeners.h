#pragma once
// Which process has a device node open, from /proc. A process of another user is seen only when
// this one is privileged; nothing here changes anything.
//
// Threading: any; reentrant.

#include <optional>
#include <string>
#include <sys/types.h>

namespace kv {

struct TNodeOpener {
    pid_t Pid = 0;
    std::string Command;  // the process's command name, "?" when it cannot be read
};

// The first process found with the character device at path open, through any name of the
// node. ownFd: a descriptor of this process that does not count (the one just opened), or -1.
std::optional<TNodeOpener> NodeOpener(const std::string& path, int ownFd = -1);

// The command name of a process, "?" when it cannot be read.
std::string CommandOf(pid_t pid);

}  // namespace kv
