#pragma once
// Whether another instance of the program holds the remote control: a server of this user
// answers at the remote-control socket (one of another user is none of this window's business,
// and its texts would mislead). A second instance still starts (two technicians' windows on one
// machine are allowed); it only works without the remote control and says so.
//
// Threading: any.

#include <string>

namespace kv {

bool AnotherInstanceListens(const std::string& socketPath);

}  // namespace kv
