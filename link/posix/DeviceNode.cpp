// A path's device: identity by device number, and the serial kind by the kernel's class of it.
#include "link/DeviceNode.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>

namespace kv {

namespace fs = std::filesystem;

namespace {

// Numbers fixed by the kernel for every system.
constexpr unsigned cMemoryMajor = 1;          // /dev/null, /dev/zero, /dev/full, /dev/random...
constexpr unsigned cVirtualConsoleMajor = 4;  // tty0..tty63 on minors below 64
constexpr unsigned cFirstSerialOnMajor4 = 64; // ttyS0 and on
constexpr unsigned cTtyAuxMajor = 5;          // /dev/tty, /dev/console, /dev/ptmx
constexpr unsigned cPtySlaveFirstMajor = 136; // /dev/pts/N, over up to eight majors
constexpr unsigned cPtySlaveLastMajor = 143;
// A character device's identity carries this in place of an inode number.
constexpr uint64_t cCharDevice = UINT64_MAX;

// Without the kernel's table (no sysfs in a bare container) every character device that is no
// memory device counts, as the folder a station watches is the operator's choice.
bool InTtyClass(unsigned devMajor, unsigned devMinor, const std::string& sysCharFolder) {
    std::error_code ec;
    if (!fs::is_directory(sysCharFolder, ec)) return devMajor != cMemoryMajor;
    const fs::path entry = fs::path(sysCharFolder) /
                           (std::to_string(devMajor) + ':' + std::to_string(devMinor)) / "subsystem";
    const fs::path cls = fs::read_symlink(entry, ec);
    return !ec && cls.filename() == "tty";
}

bool IsSerial(dev_t rdev, const std::string& sysCharFolder) {
    const unsigned devMajor = major(rdev), devMinor = minor(rdev);
    if (devMajor == cTtyAuxMajor) return false;
    if (devMajor == cVirtualConsoleMajor && devMinor < cFirstSerialOnMajor4) return false;
    if (devMajor >= cPtySlaveFirstMajor && devMajor <= cPtySlaveLastMajor) return true;
    return InTtyClass(devMajor, devMinor, sysCharFolder);
}

}  // namespace

TDeviceNode InspectNode(const std::string& path, const std::string& sysCharFolder) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return {};
    if (!S_ISCHR(st.st_mode)) return {nkNotSerial, {st.st_dev, st.st_ino}};
    return {IsSerial(st.st_rdev, sysCharFolder) ? nkSerial : nkNotSerial, {st.st_rdev, cCharDevice}};
}

}  // namespace kv
