#include "link/PortArrivals.h"

#include <filesystem>
#include <fnmatch.h>

namespace kv {

namespace fs = std::filesystem;

TPortArrivals::TPortArrivals(std::string pattern, std::string byId)
    : FPattern(std::move(pattern)), FById(std::move(byId)) {}

std::vector<std::string> TPortArrivals::Take(const std::vector<TPortEvent>& events) {
    std::vector<std::string> taken;
    for (const TPortEvent& event : events) {
        if (event.Change == pcRemoved) {
            FPlugged.erase(event.Path);
            std::erase(taken, event.Path);  // came and went in one wake-up: nothing to write to
        } else if (Matches(event.Path) && FPlugged.insert(event.Path).second) {
            taken.push_back(event.Path);
        }
    }
    return taken;
}

bool TPortArrivals::Matches(const std::string& path) const {
    if (FPattern.empty()) return true;
    auto matches = [this](const std::string& text) {
        return fnmatch(FPattern.c_str(), text.c_str(), 0) == 0;
    };
    if (matches(path)) return true;
    std::error_code ec;
    const fs::path node = fs::canonical(path, ec);
    if (ec) return false;  // gone already
    if (matches(node.string())) return true;
    for (fs::directory_iterator it(FById, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code linkError;
        if (fs::canonical(it->path(), linkError) == node && !linkError &&
            (matches(it->path().string()) || matches(it->path().filename().string())))
            return true;
    }
    return false;
}

}  // namespace kv
