// Why a COM port did not open, in the operator's words. Windows does not say which program
// holds a port, only that one does.
#include "link/SBCOMportDevice.h"
#include "link/SBCOMportTexts.h"
#include "link/win32/SBCOMportWin32.h"

namespace kv {

std::string PortDisplayName(const std::string& path) {
    return path.rfind("\\\\.\\", 0) == 0 ? path.substr(4) : path;
}

std::string OpenFailureText(TDeviceError error, const std::string& path, const TPortHolder&) {
    if (path.empty()) return port_texts::BadHandle;
    switch (error) {
        case deBusy: return port_texts::BusyUnknown(PortDisplayName(path));
        case deNoDevice: return port_texts::Missing(PortDisplayName(path));
        default: return port_texts::BadHandle;
    }
}

}  // namespace kv
