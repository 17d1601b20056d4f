// kalvera-update's command line and the guard around Qt's start.
#include "app/ui/StartOptions.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kv {

const char* StartUsage() {
    return "Usage: kalvera-update [--trace FILE] [Qt options]\n"
           "       kalvera-update --help | --version\n"
           "Updates the firmware of Kalvera security-alarm devices over a serial port (a window).\n"
           "\n"
           "  --trace FILE  protocol trace: every chunk on the line, open, close, rate change,\n"
           "                engine state and message box, one line each\n"
           "  --version     the program's version\n"
           "  --help        this text\n"
           "Options with one dash (-platform NAME, -display NAME, ...) go to Qt.\n"
           "Settings: kalvera-update.ini beside the program if that folder is writable, otherwise\n"
           "in the user's configuration folder. Remote control: kalvera-remote --help.\n"
           "Exit status: 0 after the window closed, 1 on a bad option, 2 when the window cannot\n"
           "start (no display). Without a window: kalvera-flash --help.\n";
}

// The first --help, --version or bad option decides the result and discards a trace already read:
// "--trace a.log --version" gives saVersion with an empty Trace. When several traces are named,
// the last one wins.
TStartOptions ParseStartOptions(int argc, char** argv) {
    TStartOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") return {saHelp, "", ""};
        if (arg == "--version") return {saVersion, "", ""};
        // The next argument is taken as the file whatever it looks like, so "--trace --help" names
        // a file "--help". As the last argument, --trace falls through to the error below.
        if (arg == "--trace" && i + 1 < argc) {
            options.Trace = argv[++i];
        } else if (arg.starts_with("--trace=") && arg.size() > 8) {
            // The prefix is 8 characters long, so the size test asks for at least one more; a bare
            // "--trace=" ends as an unknown option.
            options.Trace = arg.substr(8);
        } else if (arg.starts_with("--")) {
            return {saUsageError, "", arg == "--trace" ? "--trace needs a file" : "unknown option " + arg};
        }
    }
    return options;
}

namespace {

// The handler the guard replaced: messages that are not fatal are passed on to it, and
// EndStartGuard puts it back.
QtMessageHandler GPrevious = nullptr;

void GuardHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (GPrevious) GPrevious(type, context, message);
        else std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        return;
    }
    std::fprintf(stderr, "kalvera-update: cannot start: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    // Returning from a fatal message would let Qt abort. _Exit skips exit handlers and static
    // destructors, and need not flush streams, hence the explicit flush before it.
    std::_Exit(cStartFailed);
}

}  // namespace

void BeginStartGuard() { GPrevious = qInstallMessageHandler(GuardHandler); }

void EndStartGuard() { qInstallMessageHandler(GPrevious); }

}  // namespace kv
