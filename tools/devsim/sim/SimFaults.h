#pragma once
// TSimShaper: turns the replies a simulated device means to give into what it really sends,
// by the faults of its scenario (silence, corrupt CRC, split, slow, vanished, random).
//
// Each call of Shape is one step (counted from 0). Block refusals are not shaped here: the
// model asks RefusalFor when it judges a block.
//
// Threading: plain data, one thread.

#include "tools/devsim/sim/SimScenario.h"

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace kv {

struct TSimChunk;

class TSimShaper {
public:
    explicit TSimShaper(std::vector<TSimFault> faults);

    // The chunks of one reply of the device's own delay, at rate; none when the step is silent.
    std::vector<TSimChunk> Shape(std::vector<uint8_t> bytes, uint32_t delayMs, TBaudRate rate);
    // The byte that refuses block blockNo, if a fault says so.
    std::optional<uint8_t> RefusalFor(uint32_t blockNo) const;

    bool Vanished() const { return FVanished; }
    uint32_t Steps() const { return FStep; }

private:
    bool Active(TSimFaultKind kind, bool fromStepOn) const;
    const TSimFault* Find(TSimFaultKind kind, bool fromStepOn) const;
    std::vector<uint8_t> RandomBytes();

    std::vector<TSimFault> FFaults;
    uint32_t FStep = 0;
    bool FVanished = false;
    std::mt19937 FRandom;
};

}  // namespace kv
