// kalvera-remote: drives a running Kalvera Update through its remote-control socket, one command
// per call. The command's result is printed and is the exit status (3 when the program could not
// be reached or rejected the request, 2 for a wrong command line).

#include "app/engine/RemoteControlWire.h"
#include "app/engine/posix/RemoteSocket.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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
    "running, or it rejected the request.\n";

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

bool SendAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool ReceiveReply(int fd, uint32_t& result) {
    uint8_t reply[4];
    size_t got = 0;
    while (got < sizeof reply) {
        pollfd wait{fd, POLLIN, 0};
        const int ready = poll(&wait, 1, ReplyWaitMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = recv(fd, reply + got, sizeof reply - got, 0);
        if (n <= 0) return false;
        got += size_t(n);
    }
    result = kv::ReadU32Le(reply);
    return true;
}

// The exchange; false with a reason when the program cannot be reached.
bool Exchange(const TParsed& parsed, uint32_t& result, std::string& error) {
    const std::string path = kv::RemoteSocketPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        error = "socket path too long: " + path;
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        error = "Kalvera Update is not running (" + path + ": " + std::strerror(errno) + ")";
        if (fd >= 0) close(fd);
        return false;
    }
    const bool ok = SendAll(fd, kv::EncodeRemoteRequest(parsed.Request, parsed.WithPath)) &&
                    ReceiveReply(fd, result);
    close(fd);
    if (!ok) error = "no reply from Kalvera Update";
    return ok;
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
    if (!Exchange(parsed, result, error)) {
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
