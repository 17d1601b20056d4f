// The flasher's options, read by CLI11; the help text is our own, kept beside the README's.
#include "app/cli/FlashOptions.h"

#include "app/cli/FlashHistory.h"

#include <CLI/CLI.hpp>

#include <algorithm>

namespace kv {

const char* FlashUsage() {
    return "Usage:\n"
           "  kalvera-flash --port PORT --model MODEL --file FILE [--rate RATE] [--yes | --check]\n"
           "                [--force] [--trace FILE] [--json] [--quiet]\n"
           "  kalvera-flash --watch [FOLDER] [--only PATTERN] --model MODEL --file FILE\n"
           "                (--yes | --check) [--force] [--trace FILE] [--json] [--quiet]\n"
           "  kalvera-flash --history [--csv] [--since DATE] [--port PORT] [--model MODEL]\n"
           "  kalvera-flash --list-ports | --list-models | --help | --version\n"
           "\n"
           "Writes a firmware file (.dat) to a device on a serial line, as the window of\n"
           "kalvera-update does, without a window.\n"
           "\n"
           "  --port PORT    COM<n> (through the port map of the settings file) or a device path\n"
           "                 (/dev/ttyUSB0, /dev/serial/by-id/..., a pseudo-terminal); given more\n"
           "                 than once, or as --ports PORT,PORT,..., every port is updated at the\n"
           "                 same time (two paths to one device are refused)\n"
           "  --model MODEL  the model's name as the catalogue shows it, or its kind number (also\n"
           "                 a kind without a catalogue node, see --list-models)\n"
           "  --file FILE    the firmware file\n"
           "  --rate RATE    line rate in bit/s, one of those the window offers for the model\n"
           "  --yes          write when the device needs the update; without it a terminal is\n"
           "                 asked (y/N), and without a terminal nothing is written\n"
           "  --check        identify the device, print the decision and sign off; write nothing\n"
           "  --force        write also when the device does not need the update\n"
           "  --fast         ask the engine for its fast reply mode, where it has one\n"
           "  --trace FILE   protocol trace: every chunk on the line (bytes discarded unread\n"
           "                 marked \"<!\"), open, close, rate change, message box (with several\n"
           "                 ports, one file each: FILE.<port>; a device plugged in again in\n"
           "                 station mode gets FILE.<port>.2, ...); a link, a FIFO or device, or\n"
           "                 another user's file in a sticky folder such as /tmp is refused\n"
           "  --watch [FOLDER]\n"
           "                 station mode: wait for serial devices to appear (the system's\n"
           "                 ports, or device nodes and links to them that appear in FOLDER,\n"
           "                 such as /dev/serial/by-id), update each new one, print its result\n"
           "                 and wait on until SIGINT; a device is written again only after it\n"
           "                 was unplugged; what is no serial device (/dev/null, /dev/ptmx) and\n"
           "                 a device plugged in already under another name are skipped with a\n"
           "                 line; at the end a tally (updated, failed, skipped)\n"
           "  --only PATTERN take only the devices whose path, device node or by-id name\n"
           "                 matches the glob (\"usb-FTDI_*\", \"/dev/ttyUSB*\")\n"
           "  --json         one JSON object on standard output at the end\n"
           "  --quiet        no progress\n"
           "  --journal FILE the update journal to append to (and --history to read) instead of\n"
           "                 $XDG_STATE_HOME/kalvera-update/journal.jsonl (~/.local/state/...;\n"
           "                 on Windows %LOCALAPPDATA%\\kalvera-update\\journal.jsonl): one JSON\n"
           "                 line per run that reached the device; a journal that cannot be\n"
           "                 written is told in one line on standard error and changes nothing\n"
           "                 else\n"
           "  --no-journal   append nothing\n"
           "  --history      the journal as a table: time, port, model, version before -> after,\n"
           "                 file, outcome; exit 0, or 1 when it cannot be read\n"
           "  --csv          --history as CSV\n"
           "  --since DATE   --history from DATE on (YYYY-MM-DD, or with THH:MM:SSZ, UTC);\n"
           "                 --port and --model with --history keep only that port or model\n"
           "  --list-ports   the serial ports present: COM<n>, device path, name\n"
           "  --list-models  the catalogue's models: kind number, family, rates, name; then the\n"
           "                 kinds without a catalogue node, named \"(no catalogue node)\"\n"
           "  --version      the program's version\n"
           "  --help         this text\n"
           "\n"
           "Every message box of the window is one line on standard error: \"error: \" or\n"
           "\"ok: \" and the box's text. Control characters in names and texts are shown\n"
           "escaped (\\n, \\x1b); the JSON keeps them as they are. SIGINT, SIGTERM or SIGHUP,\n"
           "or standard output or error closed by its reader, during a run signs off (or aborts\n"
           "the write) as closing the window does, then exits 130, unless the run had already\n"
           "come to its end (0 when the device had confirmed the image, the failure's code when\n"
           "it had failed); a second signal exits at once. A port number the settings file\n"
           "could not keep (read-only, unreadable) holds for this run only, and one line on\n"
           "standard error says why.\n"
           "\n"
           "Exit status:\n"
           "  0    the image was written and the device confirmed it (with --check: the device\n"
           "       was identified and needs the update)\n"
           "  1    usage: bad option, unknown model, rate not offered, unknown COM<n>\n"
           "  2    the firmware file was refused\n"
           "  3    the port could not be opened (missing, no permission, held by another\n"
           "       program), could not be configured, or vanished\n"
           "  4    no adapter or no device answered (also: noise answered the wake byte)\n"
           "  5    the device or the file is not for this model\n"
           "  6    nothing written: the device needs no update (without --force), or the\n"
           "       question was answered no\n"
           "  7    the write failed: a block refused, checksum or write error, no acknowledgement\n"
           "  130  interrupted, or the output's reader gone\n"
           "With several ports: 0 when every port succeeded; otherwise the largest code among\n"
           "the ports that failed (any code but 0 and 6), so a failure is never hidden behind\n"
           "\"nothing written\"; 6 only when no port failed and one wrote nothing.\n"
           "Station mode: 0 when nothing failed (a device that needed no update, or with --check\n"
           "any device, is skipped),\n"
           "otherwise the largest code among the failures.\n";
}

namespace {

TFlashOptions UsageError(std::string text) {
    TFlashOptions options;
    options.Action = faUsageError;
    options.Error = std::move(text);
    return options;
}

// --history reads the journal: only its own options and the filters go with it.
std::string CheckHistory(const TFlashOptions& o) {
    if (o.NoJournal) return "--history and --no-journal exclude each other";
    if (o.Ports.size() > 1) return "--history takes one --port";
    if (!o.Since.empty() && !IsHistoryDate(o.Since)) return "--since wants YYYY-MM-DD: " + o.Since;
    if (o.Watch || !o.File.empty() || o.Yes || o.Check) return "--history only reads the journal";
    return {};
}

// What a run needs, and what cannot go together; CLI11 has read the rest.
std::string CheckRun(const TFlashOptions& o) {
    if (o.Csv || !o.Since.empty()) return "--csv and --since belong to --history";
    if (o.NoJournal && !o.Journal.empty()) return "--journal and --no-journal exclude each other";
    if (o.Watch && !o.Ports.empty()) return "--watch and --port exclude each other";
    if (o.Watch && !o.Yes && !o.Check) return "--watch needs --yes or --check: nobody is asked";
    if (!o.Watch && !o.Only.empty()) return "--only belongs to --watch";
    if (o.Ports.empty() && !o.Watch) return "--port is required";
    if (o.Model.empty()) return "--model is required";
    if (o.File.empty()) return "--file is required";
    if (o.Yes && o.Check) return "--yes and --check exclude each other";
    auto sorted = o.Ports;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        return "a port is named twice";
    return {};
}

}  // namespace

TFlashOptions ParseFlashOptions(const std::vector<std::string>& args) {
    TFlashOptions o;
    bool listPorts = false, listModels = false, help = false, version = false, history = false;
    std::vector<std::string> ports, portLists;
    uint32_t rate = 0;

    CLI::App app{"kalvera-flash"};
    app.set_help_flag();
    app.allow_windows_style_options(false);
    app.add_option("--port", ports)->take_all()->allow_extra_args(false);
    app.add_option("--ports", portLists)->delimiter(',')->take_all();
    app.add_option("--model", o.Model);
    app.add_option("--file", o.File);
    auto* rateOption = app.add_option("--rate", rate)->check(CLI::PositiveNumber);
    app.add_flag("--yes", o.Yes);
    app.add_flag("--check", o.Check);
    app.add_flag("--force", o.Force);
    app.add_flag("--fast", o.Fast);
    app.add_option("--trace", o.Trace);
    app.add_flag("--json", o.Json);
    app.add_flag("--quiet", o.Quiet);
    auto* watchOption = app.add_option("--watch", o.WatchFolder)->expected(0, 1);
    app.add_option("--only", o.Only);
    app.add_option("--journal", o.Journal);
    app.add_flag("--no-journal", o.NoJournal);
    app.add_flag("--history", history);
    app.add_flag("--csv", o.Csv);
    app.add_option("--since", o.Since);
    app.add_flag("--list-ports", listPorts);
    app.add_flag("--list-models", listModels);
    app.add_flag("--help,-h", help);
    app.add_flag("--version", version);

    std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them so
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        return UsageError(e.what());
    }
    if (help) o.Action = faHelp;
    else if (version) o.Action = faVersion;
    else if (listPorts) o.Action = faListPorts;
    else if (listModels) o.Action = faListModels;
    else if (history) o.Action = faHistory;
    if (o.Action != faRun && o.Action != faHistory) return o;

    o.Ports = ports;
    for (const std::string& p : portLists)
        if (!p.empty()) o.Ports.push_back(p);
    if (rateOption->count() > 0) o.Rate = rate;
    o.Watch = watchOption->count() > 0;
    const std::string error = o.Action == faHistory ? CheckHistory(o) : CheckRun(o);
    if (!error.empty()) return UsageError(error);
    return o;
}

}  // namespace kv
