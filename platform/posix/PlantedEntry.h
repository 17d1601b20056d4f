#pragma once
// Which entries of a folder this program trusts on POSIX systems: one rule for the settings file,
// the folders on the way to it, its lock and the protocol trace.
//
// In a folder that others may write (world-writable, or sticky as /tmp is) anybody may leave a
// file or a folder for this program to read or write through. An entry there that belongs to
// another user, and not to root, is taken for planted: it is refused, never followed or written.
// Pure functions, any thread.

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace kv {

// This user's own, or root's.
inline bool TrustedOwner(uid_t owner) {
    return owner == geteuid() || owner == 0;
}

inline bool OthersMayWrite(const struct stat& folder) {
    return (folder.st_mode & (S_IWOTH | S_ISVTX)) != 0;
}

inline bool PlantedEntry(const struct stat& entry, const struct stat& folder) {
    return OthersMayWrite(folder) && !TrustedOwner(entry.st_uid);
}

}  // namespace kv
