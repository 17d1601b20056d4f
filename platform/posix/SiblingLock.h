#pragma once
// TSiblingLock: the lock UpdateSafeFile holds on POSIX systems while it updates a file: a write
// lock on "<name>.kvlock" beside the file. The file itself cannot carry the lock (it is replaced),
// and a lock on the folder could be taken by anybody who may read the folder.
//
// Only those who may write the file can open the lock file, so nobody else can take the lock or
// stall a save: it belongs to the file's owner and group and gives reading and writing to the
// classes that may write the file (always its owner); a write lock needs it open for writing,
// and its mode keeps the others from opening it even for a read lock. The lock is the open file
// description's, so objects in threads of one program exclude each other as programs do. The
// holder removes the lock file before it lets go; a waiter that then gets the lock of a removed
// or replaced lock file takes the one that is there now. A lock file left by a killed program is
// taken by the next update and removed. One of another user in a folder that others may write
// is refused (PlantedEntry.h).
//
// Threading: one object per thread.

#include "platform/SafeFile.h"

#include <string>

#include <sys/types.h>

namespace kv {

class TSiblingLock {
public:
    // Takes the lock of the file name in folder (a descriptor, O_PATH will do), waiting until
    // until at most. owner, group and fileMode are the file's: the lock file is made to fit them.
    TSiblingLock(int folder, const std::string& name, uid_t owner, gid_t group, mode_t fileMode,
                 TSteadyTime until);
    // Removes the lock file and lets go.
    ~TSiblingLock();
    TSiblingLock(const TSiblingLock&) = delete;
    TSiblingLock& operator=(const TSiblingLock&) = delete;

    // Why the lock could not be had (Russian, or the system's text); empty when it is held.
    const std::string& Error() const { return FError; }

private:
    // The lock file there now, locked; false to try again (it was removed or replaced meanwhile).
    bool TakeOnce(TSteadyTime until);
    bool FitTo(uid_t owner, gid_t group, mode_t fileMode);

    int FFolder;
    std::string FName;
    int FFd = -1;
    std::string FError;
};

}  // namespace kv
