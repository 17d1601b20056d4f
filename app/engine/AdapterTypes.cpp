/*
 * Cuts the raw wake reply down to a name, then looks that name up in a fixed table.
 */
#include "app/engine/AdapterTypes.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace kv {

namespace {

struct TAdapterName {
    std::string_view Name;
    TAdapterType Type;
};

constexpr std::array<TAdapterName, 6> cAdapters{{
    {"Varkon2", atBaudSwitch},
    {"Varkon3", atReopen},
    {"Varkon4", atRefused3},
    {"Varkon+", atDirect},
    {"VarkonB", atFramed},
    {"VarkonM", atRefusedM},
}};

}  // namespace

std::string WakeReplyText(const uint8_t* reply, size_t count) {
    const size_t limit = std::min(count, cWakeReplyLength);
    // Without a zero byte in range the search ends at the limit, so the reply needs no terminator.
    const auto end = std::find(reply, reply + limit, uint8_t{0});
    return std::string(reply, end);
}

TAdapterType AdapterTypeOf(const std::string& replyText) {
    // The whole name must match, case included: a reply cut short to "Varkon" gives atUnknown.
    for (const auto& adapter : cAdapters)
        if (adapter.Name == replyText) return adapter.Type;
    return atUnknown;
}

}  // namespace kv
