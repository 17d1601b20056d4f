#include "tools/remote/RemoteTransport.h"

#include "app/engine/win32/RemoteCopyData.h"

namespace kv {

const char* const RemoteTransportWhere = "window message WM_COPYDATA to its main window";
const char* const RemoteTransportFailures =
    "The result is printed and is the exit status; 3 with nothing printed and the reason on\n"
    "standard error: the program is not running, or it rejected the request, or its window\n"
    "refused the message (it runs as administrator, kalvera-remote does not), or no reply came\n"
    "in time, or the path has characters that the system's ANSI code page cannot carry (the\n"
    "window takes paths in that code page only): nothing is sent then.\n";

TRemoteExchange SendRemoteRequest(const TRemoteRequest& request, int replyWaitMs, uint32_t& result,
                                  std::string& error) {
    return SendCopyDataRequest(request, replyWaitMs, result, error);
}

}  // namespace kv
