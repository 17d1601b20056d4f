// Port, model and rate of a flasher run, resolved as the window resolves them.
#include "app/cli/FlashTarget.h"

#include "app/engine/Catalogue.h"
#include "link/ComFriendlyName.h"
#include "platform/PrintableText.h"

#include <charconv>

namespace kv {

namespace {

std::optional<int> KindNumber(const std::string& text) {
    int kind = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), kind);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return kind;
}

// The model node a name or kind number names; -1 when none.
int FindModelNode(const std::string& model) {
    const auto& nodes = CatalogueNodes();
    if (const auto kind = KindNumber(model)) {
        const int node = FindKindNode(*kind);
        return *kind >= 0 && node >= 0 && !HasChildren(node) ? node : -1;
    }
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].StateIndex >= 0 && model == nodes[i].Text) return static_cast<int>(i);
    return -1;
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
        const std::string path = map.PathOf(*number);
        if (path.empty()) {
            error = "unknown port " + given + ": no device has this number (see --list-ports)";
            return std::nullopt;
        }
        return TPortTarget{given, path, *number};
    }
    if (given.find('/') == std::string::npos) {
        error = "unknown port " + given + ": give COM<n> or a device path";
        return std::nullopt;
    }
    return TPortTarget{given, given, 1};
}

std::optional<TModelTarget> ResolveModel(const std::string& model, std::optional<uint32_t> rate,
                                         std::string& error) {
    const int node = FindModelNode(model);
    if (node < 0) {
        error = "unknown model " + model + " (see --list-models)";
        return std::nullopt;
    }
    TModelTarget target;
    target.Node = node;
    target.Kind = CatalogueNodes()[node].StateIndex;
    target.Name = CatalogueNodes()[node].Text;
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

std::string ModelList() {
    std::string list;
    for (const TCatalogueNode& node : CatalogueNodes()) {
        if (node.StateIndex < 0) continue;
        const auto info = KindInfo(node.StateIndex);
        list += std::to_string(node.StateIndex) + '\t' + std::to_string(info ? info->Family : 0) +
                '\t' + RateTexts(OfferedItems(node.StateIndex)) + '\t' + node.Text + '\n';
    }
    return list;
}

std::string PortList(TPortMap& map) {
    std::vector<TDevice> devices;
    GetPortDevices(devices, map);
    std::string list;
    for (const auto& [number, path] : map.Entries()) {
        std::string name;
        const std::string suffix = " (" + TPortMap::PortName(number) + ")";
        for (const TDevice& d : devices)
            if (d.FriendlyName.ends_with(suffix)) name = d.FriendlyName;
        if (name.empty()) continue;  // mapped, but not present now
        // A device's name comes from its own descriptors: whatever it holds stays on its line.
        list += TPortMap::PortName(number) + '\t' + PrintableName(path) + '\t' + PrintableName(name) + '\n';
    }
    return list;
}

}  // namespace kv
