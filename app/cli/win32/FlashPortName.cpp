// Port names of the flasher on Windows: COM<n> opens the device of that name.
#include "app/cli/FlashPortName.h"

#include "link/PortMap.h"

namespace kv {

std::string UnmappedPortPath(uint8_t number) { return "\\\\.\\" + TPortMap::PortName(number); }

bool IsDevicePath(const std::string& given) {
    return given.find_first_of("\\/") != std::string::npos;
}

}  // namespace kv
