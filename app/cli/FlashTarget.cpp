// Port, model and rate of a flasher run, resolved as the window resolves them.
#include "app/cli/FlashTarget.h"

#include "app/cli/FlashPortName.h"
#include "app/engine/Catalogue.h"
#include "link/ComFriendlyName.h"
#include "platform/PrintableText.h"

#include <algorithm>
#include <charconv>

namespace kv {

namespace {

constexpr int cLastKind = 255;  // the kind table ends well below
const char* const cNoNode = "(no catalogue node)";

std::optional<int> KindNumber(const std::string& text) {
    int kind = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), kind);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return kind;
}

// The kind a name or kind number names: by number also a kind the engine can update that has
// no catalogue node (the window reaches those through its settings or the remote control).
std::optional<int> FindKind(const std::string& model) {
    if (const auto kind = KindNumber(model)) {
        if (*kind >= 0 && (KindInfo(*kind) || FindKindNode(*kind) >= 0)) return *kind;
        return std::nullopt;
    }
    for (const TCatalogueNode& node : CatalogueNodes())
        if (node.StateIndex >= 0 && model == node.Text) return node.StateIndex;
    return std::nullopt;
}

// The items the window's rate combo offers for a kind: all of them, or the one it is held at.
std::vector<int> OfferedItems(int kind) {
    const auto info = KindInfo(kind);
    if (info && info->FixedRateItem >= 0) return {info->FixedRateItem};
    std::vector<int> items;
    for (size_t i = 0; i < BaudListForKind(kind).size(); ++i) items.push_back(static_cast<int>(i));
    return items;
}

std::string RateTexts(const std::vector<int>& items) {
    std::string text;
    for (int item : items) {
        if (!text.empty()) text += ", ";
        text += std::to_string(BaudRateBits(BaudRateOfItem(item)));
    }
    return text;
}

}  // namespace

std::optional<TPortTarget> ResolvePort(const std::string& given, const TPortMap& map,
                                       std::string& error) {
    if (const auto number = TPortMap::PortNumber(given)) {
        std::string path = map.PathOf(*number);
        if (path.empty()) path = UnmappedPortPath(*number);
        if (path.empty()) {
            error = "unknown port " + given + ": no device has this number (see --list-ports)";
            return std::nullopt;
        }
        return TPortTarget{given, path, *number};
    }
    if (!IsDevicePath(given)) {
        error = "unknown port " + given + ": give COM<n> or a device path";
        return std::nullopt;
    }
    return TPortTarget{given, given, 1};
}

std::optional<TModelTarget> ResolveModel(const std::string& model, std::optional<uint32_t> rate,
                                         std::string& error) {
    const auto kind = FindKind(model);
    if (!kind) {
        error = "unknown model " + model + " (see --list-models)";
        return std::nullopt;
    }
    TModelTarget target;
    target.Kind = *kind;
    const int node = FindKindNode(*kind);
    // Named by its number where it has no node, as the engine's wrong-device box names it.
    target.Name = node >= 0 ? CatalogueNodes()[node].Text : std::to_string(*kind);
    target.Family = KindInfo(target.Kind) ? KindInfo(target.Kind)->Family : 0;
    const std::vector<int> offered = OfferedItems(target.Kind);
    target.RateItem = offered.front();
    if (rate) {
        bool found = false;
        for (int item : offered)
            if (BaudRateBits(BaudRateOfItem(item)) == *rate) {
                target.RateItem = item;
                found = true;
            }
        if (!found) {
            error = "rate " + std::to_string(*rate) + " is not offered for " + target.Name +
                    "; offered: " + RateTexts(offered);
            return std::nullopt;
        }
    }
    target.Rate = BaudRateBits(BaudRateOfItem(target.RateItem));
    return target;
}

namespace {

std::string ModelLine(int kind, const std::string& name) {
    const auto info = KindInfo(kind);
    return std::to_string(kind) + '\t' + std::to_string(info ? info->Family : 0) + '\t' +
           RateTexts(OfferedItems(kind)) + '\t' + name + '\n';
}

}  // namespace

std::string ModelList() {
    std::string list;
    for (const TCatalogueNode& node : CatalogueNodes())
        if (node.StateIndex >= 0) list += ModelLine(node.StateIndex, node.Text);
    for (int kind = 0; kind <= cLastKind; ++kind)
        if (KindInfo(kind) && FindKindNode(kind) < 0) list += ModelLine(kind, cNoNode);
    return list;
}

std::string PortList(TPortMap& map) {
    std::vector<std::string> present;
    GetComPortNames(present, map);
    std::vector<TDevice> devices;
    GetPortDevices(devices, map);
    std::string list;
    for (const auto& [number, path] : map.Entries()) {
        const std::string port = TPortMap::PortName(number);
        const bool listed = std::find(present.begin(), present.end(), port) != present.end();
        if (!listed) continue;  // mapped, but not present now
        // A port the system gives no friendly name goes by its own, as in the window's list.
        std::string name = port;
        const std::string suffix = " (" + port + ")";
        for (const TDevice& d : devices)
            if (d.FriendlyName.ends_with(suffix)) name = d.FriendlyName;
        // A device's name comes from its own descriptors: whatever it holds stays on its line.
        list += port + '\t' + PrintableName(path) + '\t' + PrintableName(name) + '\n';
    }
    return list;
}

}  // namespace kv
