#include "link/posix/PortOpeners.h"

#include <cctype>
#include <dirent.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

bool Numeric(const char* name) {
    if (!*name) return false;
    for (; *name; ++name)
        if (!std::isdigit(static_cast<unsigned char>(*name))) return false;
    return true;
}

// Calls visit(entry name) for each numeric entry of a /proc folder until it returns true.
template <typename F>
bool AnyNumericEntry(const std::string& folder, F visit) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    bool found = false;
    while (dirent* entry = readdir(dir))
        if (Numeric(entry->d_name) && (found = visit(entry->d_name))) break;
    closedir(dir);
    return found;
}

// Only descriptors whose target is under /dev are followed: a file on a network share that no
// longer answers would hold the scan up.
bool SameNode(const std::string& link, const struct stat& node) {
    char target[8];
    if (readlink(link.c_str(), target, sizeof target) < 5 || std::string(target, 5) != "/dev/")
        return false;
    struct stat st {};
    return stat(link.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == node.st_rdev;
}

}  // namespace

std::string CommandOf(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name.empty() ? "?" : name;
}

std::optional<TNodeOpener> NodeOpener(const std::string& path, int ownFd) {
    struct stat node {};
    if (stat(path.c_str(), &node) != 0 || !S_ISCHR(node.st_mode)) return std::nullopt;
    const std::string self = std::to_string(getpid());
    const std::string ownEntry = std::to_string(ownFd);
    pid_t opener = 0;
    AnyNumericEntry("/proc", [&](const std::string& pid) {
        const std::string fds = "/proc/" + pid + "/fd/";
        const bool found = AnyNumericEntry(fds, [&](const std::string& fd) {
            return !(pid == self && fd == ownEntry) && SameNode(fds + fd, node);
        });
        if (found) opener = static_cast<pid_t>(std::stol(pid));
        return found;
    });
    if (opener == 0) return std::nullopt;
    return TNodeOpener{opener, CommandOf(opener)};
}

}  // namespace kv
