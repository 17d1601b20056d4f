#pragma once
// The one 16-bit checksum of the device link: polynomial 0x8005, register starting at 0, no
// reflection, the message entering the register from below without augmentation (so the result
// is the remainder of the message itself and a single byte sums to its own value).
//
// Crc16Umts is the augmented form (the message followed by two zero bytes), the published
// CRC-16/UMTS; the 260-byte block frames use it, everything else uses Crc16.
//
// Both sum buffer[start .. stop-1]; stop <= start gives 0. Offsets are full size_t so an image
// of any size is summed whole. Pure functions, safe from any thread.

#include <cstddef>
#include <cstdint>

namespace kv {

uint16_t Crc16(const uint8_t* buffer, size_t start, size_t stop);
uint16_t Crc16Umts(const uint8_t* buffer, size_t start, size_t stop);

}  // namespace kv
