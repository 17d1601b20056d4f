// Why a terminal device did not open, in the operator's words: for no permission the node's
// group and the remedy, for a port held by another program that program.
#include "link/SBCOMportDevice.h"
#include "link/SBCOMportTexts.h"
#include "link/posix/SBCOMportDiagnosis.h"

namespace kv {

namespace {

std::string AccessText(const std::string& path) {
    const auto access = NodeAccess(path);
    if (access && access->GroupMayUse)
        return port_texts::AccessDenied(path, access->Group, access->User);
    return port_texts::AccessClosed(path, access ? access->Group : std::string());
}

std::string BusyText(const std::string& path) {
    if (const auto holder = NodeHolder(path))
        return port_texts::Busy(path, holder->Command, holder->Pid);
    return port_texts::BusyUnknown(path);
}

}  // namespace

std::string OpenFailureText(TDeviceError error, const std::string& path) {
    if (path.empty()) return port_texts::BadHandle;
    switch (error) {
        case deAccess: return AccessText(path);
        case deBusy: return BusyText(path);
        case deNoDevice: return port_texts::Missing(path);
        default: return port_texts::BadHandle;
    }
}

}  // namespace kv
