#pragma once
// The flasher's console as each system has it: the arguments and the program's own file as
// UTF-8, whether standard input and standard error are a terminal, and standard input read
// without ever blocking the pump.
//
// Threading: the main thread.

#include "platform/Waitable.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kv {

// The arguments as UTF-8 (on Windows taken from the wide command line, never the ANSI code
// page); readies the console for UTF-8 output as well, and gives the console its own output code
// page back when the program exits.
std::vector<std::string> ProgramArguments(int argc, char** argv);
// The running program's own file; empty when the system does not tell.
std::string ProgramFile();

bool InputIsTerminal();
bool ErrorIsTerminal();

// Ready while input waits, or once it has ended.
TWaitable InputHandle();
// What waits of standard input, at most size bytes (line ends as "\n"); 0 once it has ended,
// -1 when nothing waits yet.
long ReadStandardInput(char* buffer, size_t size);

}  // namespace kv
