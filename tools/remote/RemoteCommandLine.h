#pragma once
// kalvera-remote's command line and output, the same on every system: the words of the command
// table (app/engine/RemoteControlWire.h), the help text, and how a result or a failure is printed
// and becomes the exit status. How a request reaches the program is the transport's
// (RemoteTransport.h).
//
// Threading: the main thread.

#include "app/engine/RemoteControlWire.h"

#include <string>
#include <vector>

namespace kv {

struct TRemoteCall {
    TRemoteRequest Request;
    const char* Error = nullptr;  // a wrong command line, in English
};

// The arguments after the program's name.
TRemoteCall ParseRemoteCall(const std::vector<std::string>& args);

std::string RemoteUsage();

// Prints the result (or why there is none) and gives the exit status: the result itself (at
// most 255), or 3 when the program could not be reached or rejected the request.
int ReportRemoteExchange(TRemoteExchange exchange, uint32_t result, const std::string& error);

}  // namespace kv
