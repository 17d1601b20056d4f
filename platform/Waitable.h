#pragma once
// What the system's toolkit-free pump waits on: a file descriptor on POSIX systems (TPollPump),
// a waitable object's HANDLE on Windows (TWaitPump).

namespace kv {

#if defined(_WIN32)
using TWaitable = void*;
#else
using TWaitable = int;
#endif

}  // namespace kv
