#include "app/cli/FlashConsole.h"

#include <unistd.h>

#include <filesystem>

namespace kv {

std::vector<std::string> ProgramArguments(int argc, char** argv) { return {argv, argv + argc}; }

std::string ProgramFile() {
    std::error_code ignored;
    return std::filesystem::canonical("/proc/self/exe", ignored).string();
}

bool InputIsTerminal() { return isatty(STDIN_FILENO); }
bool ErrorIsTerminal() { return isatty(STDERR_FILENO); }

TWaitable InputHandle() { return STDIN_FILENO; }

long ReadStandardInput(char* buffer, size_t size) {
    const ssize_t n = read(STDIN_FILENO, buffer, size);
    return n > 0 ? static_cast<long>(n) : 0;
}

}  // namespace kv
