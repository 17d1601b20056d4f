// Port names of the flasher on a POSIX system: a COM<n> is only what the port map enters.
#include "app/cli/FlashPortName.h"

namespace kv {

std::string UnmappedPortPath(uint8_t) { return {}; }

bool IsDevicePath(const std::string& given) { return given.find('/') != std::string::npos; }

}  // namespace kv
