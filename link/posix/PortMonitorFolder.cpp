// The port monitor's inotify source: the entries of one folder that are (or link to) devices or
// FIFOs, followed through the folder's own disappearance and return. Only character devices can
// be ports; the others come too, so that the station says why it passes them over.
#include "link/PortMonitor.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t FolderMask = IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM |
                                IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// While the folder is missing: anything made in its nearest parent may be the way back.
constexpr uint32_t ParentMask = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                IN_ONLYDIR;
constexpr uint32_t Entered = IN_CREATE | IN_MOVED_TO;
constexpr uint32_t Left = IN_DELETE | IN_MOVED_FROM;
constexpr uint32_t WatchLost = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED;

// A hidden entry is a link under construction (udev renames it into place), never a port.
bool IsDeviceEntry(const fs::path& path) {
    const std::string name = path.filename().string();
    struct stat st {};
    return !name.empty() && name[0] != '.' && stat(path.c_str(), &st) == 0 &&
           (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode));
}

class TFolderMonitor : public TPortMonitor {
public:
    TFolderMonitor(int fd, std::string folder, TEntryFilter accept)
        : FFd(fd), FFolder(std::move(folder)), FAccept(std::move(accept)) {
        std::vector<TPortEvent> present;  // what is there at the start is no news
        Attach(present);
    }
    ~TFolderMonitor() override { close(FFd); }

    int Handle() const override { return FFd; }
    std::string Source() const override { return FFolder; }
    bool Watching() const { return FWatch >= 0; }
    std::vector<TPortEvent> ReadEvents() override;

private:
    void Attach(std::vector<TPortEvent>& events);
    bool WatchParent();
    void Relist(std::vector<TPortEvent>& events);
    void Enter(const std::string& name, std::vector<TPortEvent>& events);
    void Leave(const std::string& name, std::vector<TPortEvent>& events);
    std::string PathOf(const std::string& name) const { return (fs::path(FFolder) / name).string(); }
    bool Takes(const fs::path& entry) const {
        return IsDeviceEntry(entry) && (!FAccept || FAccept(entry.filename().string()));
    }

    int FFd;
    std::string FFolder;
    TEntryFilter FAccept;
    int FWatch = -1;
    bool FOnFolder = false;
    std::set<std::string> FKnown;
};

// Watches the folder, or while it is missing its nearest existing parent, and brings the known
// entries in line with what is there.
void TFolderMonitor::Attach(std::vector<TPortEvent>& events) {
    if (FWatch >= 0) inotify_rm_watch(FFd, FWatch);
    FWatch = inotify_add_watch(FFd, FFolder.c_str(), FolderMask);
    FOnFolder = FWatch >= 0;
    // The folder may appear between the failed watch and the parent's: look once more.
    if (!FOnFolder && WatchParent() && fs::is_directory(FFolder)) {
        inotify_rm_watch(FFd, FWatch);
        FWatch = inotify_add_watch(FFd, FFolder.c_str(), FolderMask);
        FOnFolder = FWatch >= 0;
    }
    Relist(events);
}

bool TFolderMonitor::WatchParent() {
    for (fs::path parent = fs::path(FFolder).parent_path(); !parent.empty();
         parent = parent.parent_path()) {
        FWatch = inotify_add_watch(FFd, parent.c_str(), ParentMask);
        if (FWatch >= 0 || parent == parent.root_path()) break;
    }
    return FWatch >= 0;
}

void TFolderMonitor::Relist(std::vector<TPortEvent>& events) {
    std::set<std::string> present;
    std::error_code ec;
    if (FOnFolder)
        for (fs::directory_iterator it(FFolder, ec), end; !ec && it != end; it.increment(ec))
            if (Takes(it->path())) present.insert(it->path().filename().string());
    for (const std::string& name : FKnown)
        if (!present.count(name)) events.push_back({pcRemoved, PathOf(name)});
    for (const std::string& name : present)
        if (!FKnown.count(name)) events.push_back({pcAdded, PathOf(name)});
    FKnown = std::move(present);
}

void TFolderMonitor::Enter(const std::string& name, std::vector<TPortEvent>& events) {
    if (Takes(PathOf(name)) && FKnown.insert(name).second)
        events.push_back({pcAdded, PathOf(name)});
}

void TFolderMonitor::Leave(const std::string& name, std::vector<TPortEvent>& events) {
    if (FKnown.erase(name)) events.push_back({pcRemoved, PathOf(name)});
}

std::vector<TPortEvent> TFolderMonitor::ReadEvents() {
    std::vector<TPortEvent> events;
    bool reattach = false;
    bool relist = false;
    alignas(inotify_event) char buffer[4096];
    ssize_t length;
    while ((length = read(FFd, buffer, sizeof buffer)) > 0 || (length < 0 && errno == EINTR)) {
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            const std::string name = event->len ? event->name : "";
            if (event->mask & IN_Q_OVERFLOW) relist = true;
            if (event->wd != FWatch) continue;
            if (!FOnFolder) reattach |= (event->mask & (Entered | WatchLost)) != 0;
            else if (event->mask & WatchLost) reattach = true;
            else if (event->mask & Entered) Enter(name, events);
            else if (event->mask & Left) Leave(name, events);
        }
    }
    if (reattach) Attach(events);
    else if (relist) Relist(events);
    return events;
}

}  // namespace

std::unique_ptr<TPortMonitor> OpenFolderMonitor(const std::string& folder, std::string& error,
                                                TEntryFilter accept) {
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        error = "inotify: " + std::string(std::strerror(errno));
        return nullptr;
    }
    auto monitor = std::make_unique<TFolderMonitor>(fd, folder, std::move(accept));
    if (!monitor->Watching()) {
        error = folder + ": " + std::strerror(errno);
        return nullptr;
    }
    return monitor;
}

}  // namespace kv
