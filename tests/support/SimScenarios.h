#pragma once
// The simulator's scenario most tests start from: an adapter (or "" for none) in front of a
// device of one family, with the faults it is to play.
#include "tools/devsim/sim/SimScenario.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace kv::test {

inline TSimScenario Scenario(const char* adapter, uint8_t family, std::vector<TSimFault> faults = {}) {
    TSimScenario scenario;
    scenario.Adapter = adapter;
    scenario.Family = family;
    scenario.Faults = std::move(faults);
    return scenario;
}

}  // namespace kv::test
