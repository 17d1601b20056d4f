#pragma once
// The single-byte replies of adapters and devices, and the length of the identification reply,
// shared by every receive handler of the engine.

#include <cstddef>
#include <cstdint>

namespace kv {

constexpr uint8_t cAck = 0x06;         // acknowledged
constexpr uint8_t cNak = 0x15;         // refused, or a block's checksum error
constexpr uint8_t cWriteError = 0x16;  // a block could not be written
constexpr size_t cIdentLength = 8;     // the byte-command identification reply

}  // namespace kv
