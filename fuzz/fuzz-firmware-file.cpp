// The firmware file reader on any bytes: the first byte picks the family, the rest is the file.
// It must refuse or load, never crash, and what it loads must agree with its own header.
#include "app/engine/FirmwareFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// The file lives in memory, so a run costs no disk.
int FileFd() {
    static const int fd = memfd_create("kv-fuzz-dat", MFD_CLOEXEC);
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || FileFd() < 0) return 0;
    const int fd = FileFd();
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data + 1, size - 1, 0) != ssize_t(size - 1)) return 0;
    const auto result = kv::ReadImageFile("/proc/self/fd/" + std::to_string(fd), data[0]);
    if (result.Loaded() &&
        (result.Image.size() + kv::cFirmwareHeaderSize != result.Header.FileLength() ||
         result.Header.FileLength() != size - 1))
        std::abort();
    (void)kv::FileVersionText(result.Header);
    return 0;
}
