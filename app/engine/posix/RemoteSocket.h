#pragma once
// Where the window listens for remote commands on a POSIX system: a Unix-domain socket in the
// user's runtime folder (or a folder of the user's own under /tmp).

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace kv {

inline std::string RemoteSocketFolder() {
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return runtime;
    return "/tmp/kalvera-update-" + std::to_string(getuid());
}

inline std::string RemoteSocketPath() { return RemoteSocketFolder() + "/kalvera-update.sock"; }

}  // namespace kv
