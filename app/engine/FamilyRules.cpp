/*
 * Answers questions about a device family from constant tables, with a fallback for codes that are
 * not listed, so no lookup fails. The rules, the fixed-rate mask and the type-command list are
 * separate tables and none is derived from another, so a new family may need an entry in each.
 */
#include "app/engine/FamilyRules.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kv {

namespace {

struct TFamilyEntry {
    uint8_t Family;
    TFamilyRules Rules;
};

constexpr std::array<TFamilyEntry, 6> cFamilies{{
    {17, {cbr19200, rhKD, bsFrameCrc}},
    {48, {cbr19200, rhCNC, bsFrameCrc}},
    {53, {cbr115200, rhCSM, bsFrameCrc}},
    {31, {cbr115200, rhDefault, bsPacket}},
    {40, {cbr115200, rhDefault, bsPacket}},
    {62, {cbr115200, rhDefault, bsPacket}},
}};
constexpr TFamilyRules cDefaultRules{cbr2400, rhDefault, bsFrame};

// Bit (code - 16) set for 17, 31, 40, 48, 53 and 62; lowest byte first.
constexpr std::array<uint8_t, 6> cFixedRateMask{0x02, 0x80, 0x00, 0x01, 0x21, 0x40};
constexpr uint8_t cFixedRateBase = 16;

constexpr std::array<uint8_t, 6> cTypeCommandA{6, 7, 10, 12, 30, 52};

constexpr std::array<std::pair<TBaudRate, uint8_t>, 4> cBaudCommands{{
    {cbr4800, 0x51}, {cbr9600, 0x52}, {cbr19200, 0x53}, {cbr38400, 0x54}}};
constexpr uint8_t cBaudCommandOther = 0x50;

}  // namespace

// The reference points at a static constant and stays valid for the whole program.
const TFamilyRules& FamilyRules(uint8_t family) {
    for (const auto& entry : cFamilies)
        if (entry.Family == family) return entry.Rules;
    return cDefaultRules;
}

bool IsFixedRateFamily(uint8_t family) {
    if (family < cFixedRateBase) return false;
    // Family 53 gives bit 37, which is bit 5 of byte 4 (0x21), and that is set.
    const unsigned bit = family - cFixedRateBase;
    // Codes from 64 up would index past the six bytes.
    if (bit >= cFixedRateMask.size() * 8) return false;
    return (cFixedRateMask[bit / 8] >> (bit % 8)) & 1;
}

bool EndsWithoutFinishCommand(uint8_t family) {
    return FamilyRules(family).Shape == bsPacket;
}

uint8_t DeviceTypeCommand(uint8_t family) {
    // None of these codes is in cFamilies, so the families that take 0x61 run with cDefaultRules.
    const bool takesA = std::find(cTypeCommandA.begin(), cTypeCommandA.end(), family) !=
                        cTypeCommandA.end();
    return takesA ? 0x61 : 0x63;
}

uint8_t BaudCommand(TBaudRate rate) {
    for (const auto& [r, command] : cBaudCommands)
        if (r == rate) return command;
    return cBaudCommandOther;
}

}  // namespace kv
