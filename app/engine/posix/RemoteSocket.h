#pragma once
// Both ends of the remote-control socket make sure they talk to the same user. Without
// XDG_RUNTIME_DIR the socket's folder is in /tmp, where another local user can make it first and
// answer every command, learning the file names sent; so each end checks that the folder belongs
// to this user and is closed to everyone else, and that the process at the other end of the
// connection runs as this user (SO_PEERCRED), before anything is sent or answered.
//
// Threading: any.

#include "app/engine/RemoteControlWire.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace kv {

// Where the window listens: the user's runtime folder, or a folder of the user's own under /tmp.
inline std::string RemoteSocketFolder() {
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return runtime;
    return "/tmp/kalvera-update-" + std::to_string(getuid());
}

inline std::string RemoteSocketPath() { return RemoteSocketFolder() + "/kalvera-update.sock"; }

// Why folder cannot safely hold the socket, empty when it can: it must be a folder (not a link)
// of this user, closed to the group and others. A folder that does not exist is reported with
// the system's reason.
std::string SocketFolderProblem(const std::string& folder);

// The user the process at the other end of a connected Unix socket runs as; nothing when the
// system does not tell.
std::optional<uid_t> PeerUid(int fd);

// Connects to a server at path; -1 with errno set when nobody listens there.
int ConnectRemoteSocket(const std::string& path);

// The client's side of one request to the socket at path: checks the socket's folder and the
// server's user, sends the request, waits for the reply. error says why, in English, for every
// outcome but rxAnswered.
TRemoteExchange ExchangeRemoteRequest(const std::string& path, const TRemoteRequest& request,
                                      bool withPath, int replyWaitMs, uint32_t& result,
                                      std::string& error);

// Whether a server of this user answers at path (one of another user does not count).
bool SameUserListens(const std::string& path);

}  // namespace kv
