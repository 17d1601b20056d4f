#pragma once
// TPortLockFile: the lock-file convention Linux terminal programs share for serial ports. A port
// is claimed by a file LCK..<node> in the system's lock folder (/run/lock, else /var/lock) that
// holds the claimer's process id as ten ASCII characters, right-aligned, and a newline. A lock
// whose process has ended is stale and may be removed; any other is never touched.
//
// The file appears whole or not at all (written under a private name, then linked into place),
// so a reader never sees an empty lock of a live claimer. Where the folder is missing or closed
// to this user, locks are only honoured, not taken.
//
// Threading: one object per port; objects on several threads at once are safe (ports of this
// process that claim the same node see each other through a shared record).

#include <optional>
#include <string>
#include <sys/types.h>

namespace kv {

struct TLockHolder {
    pid_t Pid = 0;          // 0: the file names no process this program can read
    std::string LockFile;   // the lock's full path
};

class TPortLockFile {
public:
    // folder: where the locks live; empty: none are taken or honoured.
    explicit TPortLockFile(std::string folder = SystemLockFolder());
    ~TPortLockFile() { Release(); }
    TPortLockFile(const TPortLockFile&) = delete;
    TPortLockFile& operator=(const TPortLockFile&) = delete;

    // Claims the node the device path leads to. Returns who holds it when another process, or
    // another port of this one, does; nothing when it is now this port's, or cannot be locked
    // here at all.
    std::optional<TLockHolder> Take(const std::string& devicePath);
    // Removes the lock this port took; nothing when it took none.
    void Release();

    // "LCK..ttyUSB0" for /dev/ttyUSB0 and its links; a node in a subfolder of /dev has its
    // slashes turned into underscores ("LCK..pts_3").
    static std::string FileName(const std::string& devicePath);
    static std::string SystemLockFolder();

private:
    std::string FFolder;
    std::string FTaken;  // full path of the lock this port holds
};

}  // namespace kv
