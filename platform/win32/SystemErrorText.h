#pragma once
// A Win32 error code in the system's own words, in the language of the user's Windows (Russian
// on a Russian one), as the operator's messages quote it: one line, without the closing period
// and line break the system's message table gives.
//
// Threading: any thread.

#include <cstdint>
#include <string>

namespace kv {

std::string SystemErrorText(uint32_t winError);

}  // namespace kv
