#pragma once
// What the flasher's options name, resolved as the window would: the port (COM<n> through the
// settings file's port map, or beyond it where the system names the device so, see
// app/cli/FlashPortName.h; or a device path as it is), the model (by its catalogue name, or by
// any kind number the engine can update, also one without a catalogue node) and the line rate
// among those the window offers for it. A failure is a usage error with a sentence for the
// operator.
//
// Threading: the thread that owns the port map.

#include "link/PortMap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv {

struct TPortTarget {
    std::string Given;  // as on the command line
    std::string Path;   // the device path the port component opens
    uint8_t Number = 1; // COM<n>; 1 stands for a port given by its path
};

struct TModelTarget {
    int Kind = -1;
    std::string Name;  // the catalogue's, or the kind's number where it has no node
    uint8_t Family = 0;
    int RateItem = 0;  // the rate combo's item
    uint32_t Rate = 0; // bit/s of that item
};

// map has been filled with the present devices (TPortMap::Assign) by the caller.
std::optional<TPortTarget> ResolvePort(const std::string& given, const TPortMap& map,
                                       std::string& error);
std::optional<TModelTarget> ResolveModel(const std::string& model, std::optional<uint32_t> rate,
                                         std::string& error);

// --list-models: "kind<TAB>family<TAB>rates<TAB>name" per model, in catalogue order, then the
// kinds without a catalogue node, named "(no catalogue node)".
std::string ModelList();
// --list-ports: "COM<n><TAB>path<TAB>friendly name" per port present; a port the system gives
// no friendly name has its COM<n> there.
std::string PortList(TPortMap& map);

}  // namespace kv
