#pragma once
// The names of this machine and of the user running the program, as the system gives them
// (UTF-8); empty when it gives none. Threading: any thread.

#include <string>

namespace kv {

std::string HostName();
std::string UserName();

}  // namespace kv
