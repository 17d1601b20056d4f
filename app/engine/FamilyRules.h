#pragma once
// What a device family code decides in an update run: the line rate the run starts at, the
// receive handler that reads the replies, the shape in which a block goes out, the device-type
// command and whether the family is a fixed-rate one.
//
// Plain data and pure functions; safe from any thread.

#include "link/SerialPort.h"

#include <cstdint>

namespace kv {

enum TRxHandlerKind : uint8_t { rhDefault, rhKD, rhCSM, rhCNC };

// bsFrame: 258 bytes, block number + 0x4000; bsFrameCrc: 260 bytes with CRC-16/UMTS;
// bsPacket: a TBlock4 packet of the family's block size.
enum TBlockShape : uint8_t { bsFrame, bsFrameCrc, bsPacket };

struct TFamilyRules {
    TBaudRate StartRate;
    TRxHandlerKind Handler;
    TBlockShape Shape;
};

const TFamilyRules& FamilyRules(uint8_t family);

// The families that run at their own rate: time-out, Cancel and close requests end their runs
// at once and close the window. Decided by a 48-bit mask over the codes 16..63.
bool IsFixedRateFamily(uint8_t family);

// True for the families that announce themselves instead of answering a wake byte.
inline bool IsSelfAnnouncingFamily(uint8_t family) {
    return FamilyRules(family).Handler != rhDefault;
}

// Families whose last block packet ends the run with a pause and the success box, without the
// end-of-write command.
bool EndsWithoutFinishCommand(uint8_t family);

// 0x61 for the families that take it, 0x63 for all others.
uint8_t DeviceTypeCommand(uint8_t family);

// The adapter's line-rate command for the operator's rate; 0x50 for any rate it has no command for.
uint8_t BaudCommand(TBaudRate rate);

}  // namespace kv
