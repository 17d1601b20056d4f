#pragma once
// TSystemPump: the toolkit-free pump of the system this is built for (platform/posix/PollPump.h,
// platform/win32/WaitPump.h); both watch TWaitable objects with Watch and Unwatch.

#include "platform/Waitable.h"

#if defined(_WIN32)
#include "platform/win32/WaitPump.h"
namespace kv { using TSystemPump = TWaitPump; }
#else
#include "platform/posix/PollPump.h"
namespace kv { using TSystemPump = TPollPump; }
#endif
