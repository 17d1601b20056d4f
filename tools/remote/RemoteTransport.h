#pragma once
// How kalvera-remote reaches the running program on this system: the Unix-domain socket on
// Linux, the window message WM_COPYDATA on Windows. One file per system implements it.
//
// Threading: the main thread.

#include "app/engine/RemoteControlWire.h"

#include <cstdint>
#include <string>

namespace kv {

// For --help: where requests go, and what a 3 without a result can mean.
extern const char* const RemoteTransportWhere;
extern const char* const RemoteTransportFailures;

// Sends one request (with its path when the command takes one) and waits up to replyWaitMs for
// its result. error says why, in English, for every outcome but rxAnswered.
TRemoteExchange SendRemoteRequest(const TRemoteRequest& request, int replyWaitMs, uint32_t& result,
                                  std::string& error);

}  // namespace kv
