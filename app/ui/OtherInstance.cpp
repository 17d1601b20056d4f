/*
 * Passes the socket path on to SameUserListens, whose answer is returned unchanged.
 */
#include "app/ui/OtherInstance.h"

#include "app/engine/posix/RemoteSocket.h"

namespace kv {

bool AnotherInstanceListens(const std::string& socketPath) { return SameUserListens(socketPath); }

}  // namespace kv
