// Who may use a device node, from stat and the user database.
#include "link/posix/SBCOMportDiagnosis.h"

#include <algorithm>
#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string_view>
#include <vector>

namespace kv {

namespace {

// Calls lookup(record, buffer, size, result) with a buffer grown until the entry fits; the
// name it found, or the number as text.
template <typename TRecord, typename F>
std::string NameOf(unsigned id, F lookup, char* TRecord::*name) {
    std::vector<char> buffer(1024);
    TRecord record{};
    TRecord* found = nullptr;
    int error;
    while ((error = lookup(&record, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 4);
    return error == 0 && found ? std::string(found->*name) : std::to_string(id);
}

// Groups whose members may use far more than a serial port: to write to every terminal, read
// the disks or memory, read the passwords, administer the system.
constexpr std::string_view cWideGroups[] = {"root", "tty",  "disk", "kmem", "mem",  "shadow",
                                            "adm",  "sudo", "wheel", "sys", "staff"};

bool IsWideGroup(gid_t gid, const std::string& name) {
    return gid == 0 || std::find(std::begin(cWideGroups), std::end(cWideGroups), name) != std::end(cWideGroups);
}

std::string UserName(uid_t uid) {
    return NameOf<passwd>(
        uid, [&](passwd* p, char* b, size_t n, passwd** r) { return getpwuid_r(uid, p, b, n, r); },
        &passwd::pw_name);
}

}  // namespace

std::optional<TNodeAccess> NodeAccess(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    const uid_t uid = geteuid();
    TNodeAccess access;
    access.Group = NameOf<group>(
        st.st_gid, [&](group* g, char* b, size_t n, group** r) { return getgrgid_r(st.st_gid, g, b, n, r); },
        &group::gr_name);
    access.User = UserName(uid);
    access.GroupMayUse = (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    access.WideGroup = IsWideGroup(st.st_gid, access.Group);
    return access;
}

std::optional<std::string> KeeperOf(const std::string& file) {
    struct stat st {}, folder {};
    const auto slash = file.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : file.substr(0, slash == 0 ? 1 : slash);
    if (stat(file.c_str(), &st) != 0 || stat(dir.c_str(), &folder) != 0) return std::nullopt;
    const uid_t uid = geteuid();
    const bool sticky = (folder.st_mode & S_ISVTX) && uid != 0 && st.st_uid != uid && folder.st_uid != uid;
    if (access(dir.c_str(), W_OK | X_OK) == 0 && !sticky) return std::nullopt;
    return UserName(st.st_uid);
}

}  // namespace kv
