#pragma once
// An environment variable's value as UTF-8; null when it is not set. On Windows it is read
// wide, never through the ANSI code page. The pointer stays valid until the next call on the
// same thread.

namespace kv {

const char* EnvironmentValue(const char* name);

}  // namespace kv
