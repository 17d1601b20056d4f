/*
 * Carries a request over the Unix-domain socket and supplies the help text's words about it. The
 * exchange itself is left to ExchangeRemoteRequest, at the path RemoteSocketPath gives.
 */
#include "tools/remote/RemoteTransport.h"

#include "app/engine/posix/RemoteSocket.h"

namespace kv {

const char* const RemoteTransportWhere = "socket: $XDG_RUNTIME_DIR/kalvera-update.sock";
const char* const RemoteTransportFailures =
    "The result is printed and is the exit status; 3 with nothing printed: the program is not\n"
    "running, or it rejected the request, or it is not this user's: before anything is sent,\n"
    "the socket's folder must belong to this user and be closed to others, and the program\n"
    "must run as this user.\n";

TRemoteExchange SendRemoteRequest(const TRemoteRequest& request, int replyWaitMs, uint32_t& result,
                                  std::string& error) {
    // The command's argument kind decides this, not whether Path is empty, so an empty path
    // argument still counts as one.
    const bool withPath = RemoteArgumentOf(request.Command) == raPath;
    return ExchangeRemoteRequest(RemoteSocketPath(), request, withPath, replyWaitMs, result, error);
}

}  // namespace kv
