// kalvera-remote: drives a running Kalvera Update, one command per call. The command's result is
// printed and is the exit status (3 when the program could not be reached or rejected the
// request, 2 for a wrong command line).

#include "app/cli/FlashConsole.h"
#include "tools/remote/RemoteCommandLine.h"
#include "tools/remote/RemoteTransport.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int ReplyWaitMs = 120000;  // a command may wait behind a message box on the screen

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> all = kv::ProgramArguments(argc, argv);
    const std::vector<std::string> args(all.begin() + (all.empty() ? 0 : 1), all.end());
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kv::RemoteUsage().c_str(), stdout);
        return 0;
    }
    const kv::TRemoteCall call = kv::ParseRemoteCall(args);
    if (call.Error) {
        std::fprintf(stderr, "kalvera-remote: %s\n\n%s", call.Error, kv::RemoteUsage().c_str());
        return 2;
    }
    uint32_t result = 0;
    std::string error;
    const kv::TRemoteExchange exchange = kv::SendRemoteRequest(call.Request, ReplyWaitMs, result, error);
    return kv::ReportRemoteExchange(exchange, result, error);
}
