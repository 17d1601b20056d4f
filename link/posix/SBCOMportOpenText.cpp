// Why a terminal device did not open, in the operator's words: for no permission the node's
// group and the remedy, for a port held by another program that program or its lock file.
#include "link/SBCOMportDevice.h"
#include "link/SBCOMportTexts.h"
#include "link/posix/SBCOMportDiagnosis.h"

namespace kv {

namespace {

std::string AccessText(const std::string& path) {
    const auto access = NodeAccess(path);
    if (!access) return port_texts::AccessClosed(path, std::string());
    if (!access->GroupMayUse) return port_texts::AccessClosed(path, access->Group);
    if (access->WideGroup) return port_texts::AccessAdminOnly(path, access->Group);
    return port_texts::AccessDenied(path, access->Group, access->User);
}

std::string BusyText(const std::string& path, const TPortHolder& holder) {
    if (holder.Pid) return port_texts::Busy(path, holder.Command, holder.Pid);
    if (!holder.LockFile.empty()) {
        if (const auto keeper = KeeperOf(holder.LockFile))
            return port_texts::BusyLockFileOfOther(path, holder.LockFile, *keeper);
        return port_texts::BusyLockFile(path, holder.LockFile);
    }
    return port_texts::BusyUnknown(path);
}

}  // namespace

std::string OpenFailureText(TDeviceError error, const std::string& path, const TPortHolder& holder) {
    if (path.empty()) return port_texts::BadHandle;
    switch (error) {
        case deAccess: return AccessText(path);
        case deBusy: return BusyText(path, holder);
        case deNoDevice: return port_texts::Missing(path);
        case deConsole: return port_texts::Console(path);
        default: return port_texts::BadHandle;
    }
}

}  // namespace kv
