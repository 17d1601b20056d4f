// Who may use a device node and who holds it, from stat, the user database and /proc.
#include "link/posix/SBCOMportDiagnosis.h"

#include <cctype>
#include <dirent.h>
#include <fstream>
#include <grp.h>
#include <pwd.h>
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

bool SameNode(const std::string& link, const struct stat& node) {
    struct stat st {};
    return stat(link.c_str(), &st) == 0 && st.st_rdev == node.st_rdev &&
           (st.st_mode & S_IFMT) == (node.st_mode & S_IFMT);
}

std::string CommandOf(const std::string& pid) {
    std::ifstream comm("/proc/" + pid + "/comm");
    std::string name;
    std::getline(comm, name);
    return name.empty() ? "?" : name;
}

}  // namespace

std::optional<TNodeAccess> NodeAccess(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    TNodeAccess access;
    const group* g = getgrgid(st.st_gid);
    access.Group = g ? g->gr_name : std::to_string(st.st_gid);
    const passwd* p = getpwuid(geteuid());
    access.User = p ? p->pw_name : std::to_string(geteuid());
    access.GroupMayUse = (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    return access;
}

std::optional<TNodeHolder> NodeHolder(const std::string& path) {
    struct stat node {};
    if (stat(path.c_str(), &node) != 0 || !S_ISCHR(node.st_mode)) return std::nullopt;
    TNodeHolder holder;
    const bool found = AnyNumericEntry("/proc", [&](const std::string& pid) {
        const std::string fds = "/proc/" + pid + "/fd/";
        if (!AnyNumericEntry(fds, [&](const std::string& fd) { return SameNode(fds + fd, node); }))
            return false;
        holder = {static_cast<pid_t>(std::stol(pid)), CommandOf(pid)};
        return true;
    });
    if (!found) return std::nullopt;
    return holder;
}

}  // namespace kv
