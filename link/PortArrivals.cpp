#include "link/PortArrivals.h"

#include "link/DeviceNode.h"

#include <filesystem>

namespace kv {

namespace {

// The shell's wildcards as fnmatch(3) without flags has them: "*" and "?" match any characters
// ("/" included), "[...]" one of a set or range ("[!...]" or "[^...]": none of them), "\\"
// takes the next character as it is.
bool GlobMatches(std::string_view pattern, std::string_view text) {
    size_t p = 0, t = 0, starP = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        bool step = false;
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starT = t;
            continue;
        }
        if (p < pattern.size() && pattern[p] == '[') {
            size_t q = p + 1;
            const bool negate = q < pattern.size() && (pattern[q] == '!' || pattern[q] == '^');
            if (negate) ++q;
            bool found = false;
            const size_t first = q;
            while (q < pattern.size() && (pattern[q] != ']' || q == first)) {
                if (q + 2 < pattern.size() && pattern[q + 1] == '-' && pattern[q + 2] != ']') {
                    found |= pattern[q] <= text[t] && text[t] <= pattern[q + 2];
                    q += 3;
                } else {
                    found |= pattern[q++] == text[t];
                }
            }
            if (q < pattern.size() && found != negate) {
                p = q + 1;
                ++t;
                continue;
            }
            step = q >= pattern.size() && text[t] == '[';  // no closing bracket: a plain "["
            if (step) ++p;
        } else if (p < pattern.size() && pattern[p] == '\\' && p + 1 < pattern.size()) {
            step = pattern[p + 1] == text[t];
            if (step) p += 2;
        } else if (p < pattern.size()) {
            step = pattern[p] == '?' || pattern[p] == text[t];
            if (step) ++p;
        }
        if (step) {
            ++t;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

namespace fs = std::filesystem;

TPortArrivals::TPortArrivals(std::string pattern, std::string byId)
    : FPattern(std::move(pattern)), FById(std::move(byId)) {}

std::vector<TArrival> TPortArrivals::Take(const std::vector<TPortEvent>& events) {
    std::vector<TArrival> arrivals;
    for (const TPortEvent& event : events) {
        if (event.Change == pcRemoved) {
            FPlugged.erase(event.Path);
            // Came and went in one wake-up: nothing to write to.
            std::erase_if(arrivals, [&](const TArrival& a) { return a.Path == event.Path; });
        } else if (!FPlugged.contains(event.Path) && Matches(event.Path)) {
            if (auto arrival = Arrive(event.Path)) arrivals.push_back(std::move(*arrival));
        }
    }
    return arrivals;
}

// Nothing when the path has gone already: its removal is on its way.
std::optional<TArrival> TPortArrivals::Arrive(const std::string& path) {
    const TDeviceNode node = InspectNode(path);
    if (node.Kind == nkMissing) return std::nullopt;
    TPlugged& plugged = FPlugged[path];
    plugged = {node.Id.Device, node.Id.Inode, false};
    if (node.Kind != nkSerial) {
        std::error_code ec;
        const fs::path target = fs::canonical(path, ec);
        return TArrival{path, avNotSerial, ec ? path : target.string()};
    }
    for (const auto& [other, was] : FPlugged)
        if (was.Taken && was.Device == node.Id.Device && was.Inode == node.Id.Inode)
            return TArrival{path, avSameDevice, other};
    plugged.Taken = true;
    return TArrival{path, avTaken, {}};
}

bool TPortArrivals::Matches(const std::string& path) const {
    if (FPattern.empty()) return true;
    auto matches = [this](const std::string& text) {
        return GlobMatches(FPattern, text);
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
