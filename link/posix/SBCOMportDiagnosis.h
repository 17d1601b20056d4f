#pragma once
// Why an open failed, as far as the system tells: who may use a device node (for "permission
// denied") and which process holds it (for "busy"). Reads the node's status, the user and group
// databases and /proc; nothing here changes anything.
//
// Threading: the UI thread (the getpw/getgr lookups are not reentrant).

#include <optional>
#include <string>
#include <sys/types.h>

namespace kv {

struct TNodeAccess {
    std::string Group;         // the group that owns the node (its number when it has no name)
    std::string User;          // the user this program runs as
    bool GroupMayUse = false;  // the node's mode lets its group read and write
};

struct TNodeHolder {
    pid_t Pid = 0;
    std::string Command;  // the holder's command name
};

std::optional<TNodeAccess> NodeAccess(const std::string& path);

// The first process found with the node open; nothing when no process visible to this one has
// it open (another user's processes are hidden unless this one is privileged).
std::optional<TNodeHolder> NodeHolder(const std::string& path);

}  // namespace kv
