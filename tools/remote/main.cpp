// kalvera-remote: drives a running Kalvera Update through its remote-control socket, one command
// per call. The command's result is printed and is the exit status (3 when the program could not
// be reached or rejected the request, 2 for a wrong command line).

#include "app/engine/RemoteControlWire.h"
#include "app/engine/posix/RemoteSocket.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using kv::TRemoteRequest;

constexpr int ReplyWaitMs = 120000;  // a command may wait behind a message box on the screen

const char* const Usage =
    "Usage: kalvera-remote COMMAND [ARGUMENTS]\n"
    "Drives a running Kalvera Update (socket: $XDG_RUNTIME_DIR/kalvera-update.sock).\n"
    "\n"
    "  set-file PATH      name the firmware file (result 0; check it with 'check')\n"
    "  select PORT KIND   choose port COM<PORT> and device kind KIND\n"
    "                     (0 done, 1 no such port, 2 kind not in the catalogue)\n"
    "                     choosing a model empties the file name: select first, then set-file\n"
    "  check              load and check the named file (0 valid, 1 not)\n"
    "                     set-file, select and check answer 3 during a run: nothing changed\n"
    "  start              press \"Записать\" (0 started, 1 refused: a run is under way)\n"
    "  update             press \"Обновить\" at the update decision (0 pressed, 1 no decision\n"
    "                     waits for it)\n"
    "  state              the run state (0 idle, 1 wake ... 4 identified ... 8 reset)\n"
    "  buttons            1 + 2 + 4: \"Записать\" enabled, it reads \"Обновить\", \"Отменить\" shown\n"
    "  outcome            how the last finished run ended, as kalvera-flash's exit status:\n"
    "                     0 written, 2 file refused, 3 port failed, 4 no answer, 5 wrong device\n"
    "                     or file, 6 nothing written, 7 write failed, 130 interrupted;\n"
    "                     255: no run has ended yet\n"
    "  --help             this text\n"
    "\n"
    "The result is printed and is the exit status; 3 with nothing printed: the program is not\n"
    "running, or it rejected the request, or it is not this user's: before anything is sent,\n"
    "the socket's folder must belong to this user and be closed to others, and the program\n"
    "must run as this user.\n";

struct TPlainCommand {
    const char* Name;
    uint32_t Command;
};

// The commands without arguments.
constexpr TPlainCommand PlainCommands[] = {
    {"check", kv::rcCheckFile},       {"start", kv::rcStart},
    {"update", kv::rcConfirm},        {"state", kv::rcQueryState},
    {"buttons", kv::rcQueryButtons},  {"outcome", kv::rcQueryOutcome},
};

struct TParsed {
    TRemoteRequest Request;
    bool WithPath = false;
    const char* Error = nullptr;
};

bool ReadNumber(const char* text, unsigned long limit, unsigned long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtoul(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && out <= limit && text[0] != '-';
}

TParsed Parse(const std::vector<std::string>& args) {
    TParsed p;
    const std::string command = args.empty() ? "" : args[0];
    const size_t count = args.size();
    for (const TPlainCommand& plain : PlainCommands) {
        if (command != plain.Name) continue;
        if (count != 1) p.Error = "unknown command or wrong arguments";
        p.Request.Command = plain.Command;
        return p;
    }
    if (command == "set-file" && count == 2) {
        if (args[1].size() > kv::RemoteMaxPath) p.Error = "path longer than 4096 bytes";
        p.Request = {kv::rcSetFile, 0, args[1]};
        p.WithPath = true;
    } else if (command == "select" && count == 3) {
        unsigned long port = 0, kind = 0;
        if (!ReadNumber(args[1].c_str(), 0xFFFF, port) || !ReadNumber(args[2].c_str(), 0xFFFF, kind))
            p.Error = "PORT and KIND are numbers 0..65535";
        p.Request = {kv::rcSelectPortAndDevice, uint32_t(port << 16 | kind), {}};
    } else {
        p.Error = "unknown command or wrong arguments";
    }
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(Usage, stdout);
        return 0;
    }
    const TParsed parsed = Parse(args);
    if (parsed.Error) {
        std::fprintf(stderr, "kalvera-remote: %s\n\n%s", parsed.Error, Usage);
        return 2;
    }
    uint32_t result = 0;
    std::string error;
    if (kv::ExchangeRemoteRequest(kv::RemoteSocketPath(), parsed.Request, parsed.WithPath,
                                  ReplyWaitMs, result, error) != kv::rxAnswered) {
        std::fprintf(stderr, "kalvera-remote: %s\n", error.c_str());
        return 3;
    }
    if (result == kv::RemoteRejected) {
        std::fprintf(stderr, "kalvera-remote: the request was rejected\n");
        return 3;
    }
    std::printf("%u\n", result);
    return result > 255 ? 255 : int(result);
}
