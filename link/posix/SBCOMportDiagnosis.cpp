// Who may use a device node, from stat and the user database.
#include "link/posix/SBCOMportDiagnosis.h"

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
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

}  // namespace

std::optional<TNodeAccess> NodeAccess(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    const uid_t uid = geteuid();
    TNodeAccess access;
    access.Group = NameOf<group>(
        st.st_gid, [&](group* g, char* b, size_t n, group** r) { return getgrgid_r(st.st_gid, g, b, n, r); },
        &group::gr_name);
    access.User = NameOf<passwd>(
        uid, [&](passwd* p, char* b, size_t n, passwd** r) { return getpwuid_r(uid, p, b, n, r); },
        &passwd::pw_name);
    access.GroupMayUse = (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    access.RootGroup = st.st_gid == 0;
    return access;
}

}  // namespace kv
