#pragma once
// Who may use a device node, for the text of "permission denied": the node's status and the
// user and group databases; nothing here changes anything. Who holds a busy node is told by
// link/posix/PortOpeners.h and PortLockFile.h.
//
// Threading: any; the database lookups are the reentrant ones, as ports open on several run
// threads at once.

#include <optional>
#include <string>

namespace kv {

struct TNodeAccess {
    std::string Group;         // the group that owns the node (its number when it has no name)
    std::string User;          // the user this program runs as
    bool GroupMayUse = false;  // the node's mode lets its group read and write
    // The node belongs to a group that grants more than serial ports (the superuser's, every
    // terminal's, the disks'...): joining it is no remedy to give.
    bool WideGroup = false;
};

std::optional<TNodeAccess> NodeAccess(const std::string& path);

// The owner's name of a file this user may not remove (its folder shuts this user out, or is
// sticky and neither the file nor the folder is this user's); none when this user may.
std::optional<std::string> KeeperOf(const std::string& file);

}  // namespace kv
