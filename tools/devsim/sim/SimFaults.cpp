/*
 * Applies the scenario's faults to one reply at a time. Shape looks up the faults that match
 * FStep, changes content and delay, advances the step and returns zero, one or two chunks.
 * RefusalFor stands apart: it goes by block number and leaves the step alone.
 */
#include "tools/devsim/sim/SimFaults.h"

#include "tools/devsim/sim/DeviceModel.h"

namespace kv {

TSimShaper::TSimShaper(std::vector<TSimFault> faults) : FFaults(std::move(faults)) {
    if (const TSimFault* random = Find(sfRandom, true)) FRandom.seed(random->Seed);
    else if (!FFaults.empty()) FRandom.seed(FFaults.front().Seed);
}

const TSimFault* TSimShaper::Find(TSimFaultKind kind, bool fromStepOn) const {
    for (const TSimFault& fault : FFaults) {
        if (fault.Kind != kind) continue;
        // With fromStepOn a fault of step 3 holds for steps 3, 4 and so on, otherwise for step 3
        // alone. The first match in list order wins.
        if (fromStepOn ? FStep >= fault.Step : FStep == fault.Step) return &fault;
    }
    return nullptr;
}

bool TSimShaper::Active(TSimFaultKind kind, bool fromStepOn) const {
    return Find(kind, fromStepOn) != nullptr;
}

std::optional<uint8_t> TSimShaper::RefusalFor(uint32_t blockNo) const {
    for (const TSimFault& fault : FFaults)
        if (fault.Kind == sfRefuseBlock && fault.Block == blockNo) return fault.Byte;
    return std::nullopt;
}

// The raw generator's output is taken modulo small numbers, so a seed gives the same bytes
// whatever the standard library's distributions do.
std::vector<uint8_t> TSimShaper::RandomBytes() {
    std::vector<uint8_t> bytes(1 + FRandom() % 19);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(FRandom());
    return bytes;
}

std::vector<TSimChunk> TSimShaper::Shape(std::vector<uint8_t> bytes, uint32_t delayMs,
                                         TBaudRate rate) {
    if (Active(sfVanish, true)) FVanished = true;
    const bool silent = FVanished || Active(sfSilentFrom, true);
    if (Active(sfRandom, true)) bytes = RandomBytes();
    // Flipping bits with a nonzero mask always changes the last byte; a lone 0x06 becomes 0x5C. It
    // comes after the random replacement and so spoils those bytes too.
    if (Active(sfBadCrc, false) && !bytes.empty()) bytes.back() ^= 0x5A;
    if (const TSimFault* slow = Find(sfSlow, true)) delayMs += slow->DelayMs;
    const TSimFault* split = Find(sfSplitReply, false);
    // Advances after the last lookup, so all faults of a reply see the same step, and before the
    // silent return, so swallowed replies count as well.
    ++FStep;
    if (silent || bytes.empty()) return {};
    if (!split || bytes.size() < 2) return {TSimChunk{delayMs, std::move(bytes), rate}};
    // The first part takes the odd byte: 9 bytes split into 5 and 4.
    const auto half = static_cast<std::ptrdiff_t>((bytes.size() + 1) / 2);
    return {TSimChunk{delayMs, {bytes.begin(), bytes.begin() + half}, rate},
            TSimChunk{split->GapMs, {bytes.begin() + half, bytes.end()}, rate}};
}

}  // namespace kv
