#pragma once
// The flasher of this build, for tests that run it as a child process (KV_BINARY_DIR, as CTest
// sets it; the working folder otherwise).
#include <cstdlib>
#include <string>

namespace kv::test {

inline std::string FlashProgram() {
    const char* dir = std::getenv("KV_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/app/kalvera-flash";
}

}  // namespace kv::test
