#pragma once
// A pseudo-terminal whose name no lock file claims. Pty numbers are reused at once: a process
// whose pty went away (a test of a vanishing device, another test run on the same machine) can
// still hold the lock file of that number, and a port opened on the new pty of that number
// would rightly be reported busy. The numbers found claimed stay taken while the search goes on.

#include "link/posix/PortLockFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kv::test {

// The master's descriptor (-1 when none could be made) and the slave's path in slave.
inline int OpenUnlockedPty(int flags, std::string& slave) {
    std::vector<int> claimed;
    int master = -1;
    for (int tries = 0; tries < 64; ++tries) {
        master = posix_openpt(flags);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) break;
        slave = ptsname(master);
        const std::filesystem::path lock =
            std::filesystem::path(TPortLockFile::SystemLockFolder()) / TPortLockFile::FileName(slave);
        if (!std::filesystem::exists(lock)) break;
        claimed.push_back(master);
        master = -1;
    }
    for (int fd : claimed) close(fd);
    if (master < 0) slave.clear();
    return master;
}

}  // namespace kv::test
