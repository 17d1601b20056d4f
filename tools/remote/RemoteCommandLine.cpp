/*
 * Turns the words of a command line into a request and an exchange's outcome into output and an
 * exit status. Parsing and the help text both work from the command table, so a command's argument
 * kind decides how many words it needs, how they are read and what the help shows. Parse errors
 * are returned in the call for the caller to print, while exchange failures are printed here.
 */
#include "tools/remote/RemoteCommandLine.h"

#include "tools/remote/RemoteTransport.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace kv {

namespace {

constexpr const char* WrongCall = "unknown command or wrong arguments";

// Decimal only: 0x10 stops at the x and is refused, and 010 is 10. Comparing end with text refuses
// an empty word.
bool ReadNumber(const char* text, unsigned long limit, unsigned long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtoul(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && out <= limit && text[0] != '-';
}

const char* ArgumentWords(TRemoteArgument argument) {
    switch (argument) {
        case raPath: return " PATH";
        case raPortAndKind: return " PORT KIND";
        case raNone: break;
    }
    return "";
}

// Must agree with the words that ArgumentWords shows for the same kind.
size_t ArgumentCount(TRemoteArgument argument) {
    return argument == raPortAndKind ? 2 : argument == raPath ? 1 : 0;
}

// "  name ARGS          first line", further lines under the first.
std::string UsageEntry(const std::string& call, const std::string& text) {
    constexpr size_t Column = 19;
    // "--help" has 6 characters and gets 13 spaces, so its text starts after 21 characters, the
    // indent of the further lines. A call of 19 or more gets one space.
    std::string out = "  " + call + std::string(call.size() < Column ? Column - call.size() : 1, ' ');
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        if (start > 0) out += std::string(Column + 2, ' ');
        out += text.substr(start, end - start) + '\n';
        start = end + 1;
    }
    return out;
}

}  // namespace

TRemoteCall ParseRemoteCall(const std::vector<std::string>& args) {
    TRemoteCall call;
    const TRemoteCommandInfo* info = args.empty() ? nullptr : FindRemoteCommand(args[0]);
    if (info == nullptr || args.size() != 1 + ArgumentCount(info->Argument)) {
        call.Error = WrongCall;
        return call;
    }
    call.Request.Command = info->Code;
    if (info->Argument == raPath) {
        // The path is stored even when too long, so Error must be checked before the request is
        // used.
        if (args[1].size() > RemoteMaxPath) call.Error = "path longer than 4096 bytes";
        call.Request.Path = args[1];
    } else if (info->Argument == raPortAndKind) {
        unsigned long port = 0, kind = 0;
        if (!ReadNumber(args[1].c_str(), 0xFFFF, port) || !ReadNumber(args[2].c_str(), 0xFFFF, kind))
            call.Error = "PORT and KIND are numbers 0..65535";
        // The port fills the high 16 bits and the kind the low 16: port 5 and kind 3 give 327683.
        call.Request.Argument = uint32_t(port << 16 | kind);
    }
    return call;
}

std::string RemoteUsage() {
    std::string out = "Usage: kalvera-remote COMMAND [ARGUMENTS]\n"
                      "Drives a running Kalvera Update (" +
                      std::string(RemoteTransportWhere) + ").\n\n";
    for (const TRemoteCommandInfo& info : RemoteCommands)
        out += UsageEntry(info.Name + std::string(ArgumentWords(info.Argument)), info.Reply);
    out += UsageEntry("--help", "this text") + "\n" + RemoteTransportFailures;
    return out;
}

int ReportRemoteExchange(TRemoteExchange exchange, uint32_t result, const std::string& error) {
    if (exchange != rxAnswered) {
        std::fprintf(stderr, "kalvera-remote: %s\n", error.c_str());
        return 3;
    }
    if (result == RemoteRejected) {
        std::fprintf(stderr, "kalvera-remote: the request was rejected\n");
        return 3;
    }
    std::printf("%u\n", result);
    // Capped because POSIX keeps only the low 8 bits of an exit status: 256 would look like 0. The
    // printed number stays exact.
    return result > 255 ? 255 : int(result);
}

}  // namespace kv
