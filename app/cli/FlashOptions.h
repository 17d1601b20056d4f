#pragma once
// The headless flasher's command line: what the operator's role in the window is played by.
//
// Pure parsing, no check against the system (ports, catalogue and file are resolved later).
// Threading: any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv {

enum TFlashAction : uint8_t {
    faRun, faListPorts, faListModels, faHelp, faVersion, faUsageError, faHistory
};

struct TFlashOptions {
    TFlashAction Action = faRun;
    std::string Error;  // faUsageError: what was wrong

    std::vector<std::string> Ports;  // in the order given; --ports lists are split at commas
    std::string Model;
    std::string File;
    std::optional<uint32_t> Rate;  // bit/s
    bool Yes = false;
    bool Check = false;
    bool Force = false;
    bool Fast = false;
    std::string Trace;
    bool Json = false;
    bool Quiet = false;
    // Station mode: update every device that appears, until SIGINT.
    bool Watch = false;
    std::string WatchFolder;  // empty: the system's serial ports (udev, or /dev)
    std::string Only;         // a glob on the device's path, node or by-id name
    // The update journal: another file, or none; --history reads it (Ports, Model filter it).
    std::string Journal;  // empty: the default file
    bool NoJournal = false;
    bool Csv = false;
    std::string Since;
};

// args without the program's name.
TFlashOptions ParseFlashOptions(const std::vector<std::string>& args);

// The --help text (synopsis, options, exit status), as the README's integrators' section shows it.
const char* FlashUsage();

}  // namespace kv
