#pragma once
// TPortMonitor: tells when serial devices come and go, without polling. It owns one file
// descriptor that becomes readable when something changed; the owner watches it with whatever
// its pump has (a QSocketNotifier in the window, poll() in a headless tool) and then calls
// ReadEvents, which never blocks. Nothing runs and no CPU is used while nothing happens.
//
// Two sources, the same events:
// - udev's device monitor (subsystem tty) where the udev daemon runs: a device is reported once
//   udev has made its node and links (/dev/serial/by-id).
// - inotify on one folder otherwise (containers, minimal systems), or when the owner names a
//   folder: /dev, /dev/serial/by-id, or a folder of links made for a test. An entry is reported
//   as added when it is, or links to, a device or a FIFO that the owner's filter takes, and as
//   removed when such an entry goes away; hidden entries (".name", links that udev is about to
//   rename into place) are not. The folder may be missing or vanish (udev removes
//   /dev/serial/by-id with the last adapter): its nearest existing parent is watched until it is
//   back, and then every entry in it is reported as added. Events the kernel drops on overflow
//   are made good by reading the folder again. What is there when the monitor starts is no news.
//
// The default monitor (OpenPortMonitor) reports the serial ports that discovery would list
// (IsSerialPort: hardware behind the terminal, not the console) as they come, and their removal
// (from udev: the removal of every terminal node). A named folder's monitor reports every device
// and FIFO in it (the owner tells the ports from the rest): the folder is the owner's choice of
// what to watch.
//
// On Windows the default monitor is the system's device-change notice, received by a
// message-only window of the thread that opens it (its pump must dispatch window messages), and
// the serial-device map read again on each notice; no folder can be watched there.
//
// Threading: one thread at a time; the descriptor may be watched from any thread.

#include "platform/Waitable.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv {

enum TPortChange : uint8_t {
    pcAdded = 0,    // a device (or a link to one) appeared
    pcRemoved = 1,  // it went away
};

struct TPortEvent {
    TPortChange Change;
    std::string Path;  // the device node, or the entry in the watched folder

    bool operator==(const TPortEvent&) const = default;
};

class TPortMonitor {
public:
    virtual ~TPortMonitor() = default;

    // Ready for the system's pump (readable, signalled) while events wait. Owned by the
    // monitor; valid for its life.
    virtual TWaitable Handle() const = 0;
    // Every event waiting, in order; empty when the wake-up carried nothing of interest.
    virtual std::vector<TPortEvent> ReadEvents() = 0;
    // What is watched, for the operator or a log: "udev" or the folder.
    virtual std::string Source() const = 0;
};

// The default source: udev's monitor when the udev daemon runs, inotify on /dev otherwise.
// Null, with the reason in error, when neither can be set up.
std::unique_ptr<TPortMonitor> OpenPortMonitor(std::string& error);
// Takes an entry of a watched folder by its name.
using TEntryFilter = std::function<bool(const std::string& name)>;

// inotify on folder; accept (when given) is asked before an entry is reported as added.
std::unique_ptr<TPortMonitor> OpenFolderMonitor(const std::string& folder, std::string& error,
                                                TEntryFilter accept = nullptr);
// udev's monitor of the serial ports; null when it cannot be set up.
std::unique_ptr<TPortMonitor> OpenUdevMonitor(std::string& error);

// True when the udev daemon runs on this system (its control socket exists).
bool UdevRuns();

}  // namespace kv
