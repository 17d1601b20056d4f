/*
 * Looks up environment variables; null means the variable is not set.
 */
#include "platform/Environment.h"

#include <cstdlib>

namespace kv {

const char* EnvironmentValue(const char* name) { return std::getenv(name); }

}  // namespace kv
