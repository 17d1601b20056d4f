#pragma once
// Whether another instance of the program holds the remote control: a server answers at the
// remote-control socket. A second instance still starts (two technicians' windows on one machine
// are allowed); it only works without the remote control and says so.
//
// Threading: any.

#include <string>

namespace kv {

bool AnotherInstanceListens(const std::string& socketPath);

}  // namespace kv
