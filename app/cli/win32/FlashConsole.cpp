// The console on Windows. Standard input is read by a thread of its own, since neither a console
// nor a pipe can be read without blocking; the pump waits on an event the thread sets.
#include "app/cli/FlashConsole.h"
#include "app/cli/win32/ConsoleCodePage.h"

#include "platform/win32/WideText.h"

#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace kv {

namespace {

struct TInput {
    HANDLE Ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::mutex Mutex;
    std::string Bytes;
    bool Ended = false;
};

TInput& Input() {
    static TInput* input = [] {
        auto* in = new TInput;  // lives as long as its reader, to the process's end
        std::thread([in] {
            const HANDLE stdIn = GetStdHandle(STD_INPUT_HANDLE);
            char chunk[256];
            DWORD got = 0;
            bool more = true;
            while (more) {
                more = ReadFile(stdIn, chunk, sizeof chunk, &got, nullptr) && got > 0;
                std::lock_guard<std::mutex> lock(in->Mutex);
                for (DWORD i = 0; more && i < got; ++i)
                    if (chunk[i] != '\r') in->Bytes += chunk[i];
                in->Ended = !more;
                SetEvent(in->Ready);
            }
        }).detach();
        return in;
    }();
    return *input;
}

bool IsConsole(DWORD which) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

// The output code page belongs to the console, not to this program: the operator's shell would
// keep UTF-8 after the flasher ends. It is given back on every way out through exit(), and by the
// stop handler before it ends the process itself.
std::atomic<UINT> gShellCodePage{0};

void UseUtf8Output() {
    const UINT shell = GetConsoleOutputCP();  // 0 without a console
    if (shell == 0 || shell == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) return;
    gShellCodePage = shell;
    std::atexit(GiveBackConsoleCodePage);
}

}  // namespace

void GiveBackConsoleCodePage() {
    if (const UINT shell = gShellCodePage.exchange(0)) SetConsoleOutputCP(shell);
}

std::vector<std::string> ProgramArguments(int, char**) {
    UseUtf8Output();
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) args.push_back(Utf8Text(wide[i]));
    LocalFree(wide);
    return args;
}

std::string ProgramFile() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) return Utf8Text(path.substr(0, n));
        path.resize(path.size() * 2);
    }
}

bool InputIsTerminal() { return IsConsole(STD_INPUT_HANDLE); }
bool ErrorIsTerminal() { return IsConsole(STD_ERROR_HANDLE); }

TWaitable InputHandle() { return Input().Ready; }

long ReadStandardInput(char* buffer, size_t size) {
    TInput& in = Input();
    std::lock_guard<std::mutex> lock(in.Mutex);
    if (in.Bytes.empty()) {
        if (in.Ended) return 0;
        ResetEvent(in.Ready);
        return -1;
    }
    const size_t n = std::min(size, in.Bytes.size());
    std::memcpy(buffer, in.Bytes.data(), n);
    in.Bytes.erase(0, n);
    return static_cast<long>(n);
}

}  // namespace kv
