#include "link/posix/KernelConsole.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

namespace kv {

namespace fs = std::filesystem;

namespace {

constexpr unsigned cTtyAuxMajor = 5;  // /dev/console is 5:1
constexpr unsigned cConsoleMinor = 1;

std::mutex GFolderMutex;
std::string GFolder = "/sys/class/tty";

std::string Folder() {
    std::lock_guard<std::mutex> lock(GFolderMutex);
    return GFolder;
}

std::string FirstWord(const fs::path& file) {
    std::ifstream in(file);
    std::string word;
    in >> word;
    return word;
}

std::set<std::string> ConsoleNames(const fs::path& folder) {
    std::ifstream in(folder / "console" / "active");
    std::set<std::string> names{std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (FirstWord(it->path() / "console") == "Y") names.insert(it->path().filename().string());
    return names;
}

// A terminal's "major:minor" as its class entry gives it.
bool HasNumber(const fs::path& entry, dev_t number) {
    const std::string text = FirstWord(entry / "dev");
    const auto colon = text.find(':');
    if (colon == std::string::npos) return false;
    try {
        return std::stoul(text.substr(0, colon)) == major(number) &&
               std::stoul(text.substr(colon + 1)) == minor(number);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

bool IsKernelConsole(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    if (major(st.st_rdev) == cTtyAuxMajor && minor(st.st_rdev) == cConsoleMinor) return true;
    const fs::path folder = Folder();
    for (const std::string& name : ConsoleNames(folder))
        if (HasNumber(folder / name, st.st_rdev)) return true;
    return false;
}

void SetTtyClassFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(GFolderMutex);
    GFolder = folder;
}

}  // namespace kv
