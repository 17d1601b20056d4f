// The INI reader and writer on any file and any value. Input: one byte n, n bytes of a value,
// then the file's bytes. Besides never crashing, a write must keep its promises: a file that
// could not be read is left byte for byte; otherwise the value reads back exactly from the new
// file, and the section's other keys read as they did before.
#include "platform/IniFile.h"
#include "platform/Utf8.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace {

// A folder on a memory file system where there is one (every write is synced), removed at exit.
struct TScratch {
    std::string Folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm/kv-fuzz-ini-XXXXXX"
                                                        : "/tmp/kv-fuzz-ini-XXXXXX";
    std::string Path;
    TScratch() {
        if (!mkdtemp(Folder.data())) std::abort();
        Path = Folder + "/settings.ini";
    }
    ~TScratch() {
        unlink(Path.c_str());
        rmdir(Folder.c_str());
    }
};

const std::string& FilePath() {
    static const TScratch scratch;
    return scratch.Path;
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t valueSize = std::min<size_t>(data[0], size - 1);
    const std::string value(reinterpret_cast<const char*>(data + 1), valueSize);
    const std::string file(reinterpret_cast<const char*>(data + 1 + valueSize), size - 1 - valueSize);
    const std::string& path = FilePath();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << file;

    kv::TIniFile ini(path);
    const kv::TIniFile before(path);
    const bool written = ini.WriteString("s", "k", value);
    if (!ini.ReadError().empty()) {
        if (written || Contents(path) != file) std::abort();
        return 0;
    }
    if (!written) std::abort();
    const kv::TIniFile after(path);
    if (after.ReadString("s", "k", "?") != value || ini.ReadString("s", "k", "?") != value) std::abort();
    for (const std::string& key : before.ReadSection("s")) {
        if (kv::FoldCase(key) == "k") continue;
        if (after.ReadString("s", key, "?") != before.ReadString("s", key, "!")) std::abort();
    }
    return 0;
}
