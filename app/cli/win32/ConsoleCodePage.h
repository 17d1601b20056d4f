#pragma once
// The console's output code page belongs to the operator's shell: the flasher switches it to
// UTF-8 while it runs (app/cli/win32/FlashConsole.cpp) and gives it back on every way out, also
// the ends through ExitProcess, which run no atexit handler.
//
// Threading: any thread; giving back twice does no harm.

namespace kv {

void GiveBackConsoleCodePage();

}  // namespace kv
