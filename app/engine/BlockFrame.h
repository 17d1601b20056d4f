#pragma once
// The 258- and 260-byte block frames of the byte-command families.
//   258: (block number high + 0x40) | block number low | 256 image bytes
//   260: block number high | block number low | 256 image bytes | CRC-16/UMTS of the first 258
//        bytes, high byte first
// The image bytes are taken from blockNo * 256 as far as the image has them; the rest of the
// frame stays zero.
//
// Pure functions; safe from any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

constexpr size_t cFrameData = 256;
constexpr size_t cFrameLength = 258;
constexpr size_t cFrameLengthCrc = 260;
using TBlockFrame = std::array<uint8_t, cFrameLengthCrc>;

// Fills the frame and returns the number of bytes to send (258 or 260).
size_t FillBlockFrame(TBlockFrame& frame, const std::vector<uint8_t>& image, uint16_t blockNo,
                      bool withCrc);

// The image bytes [offset, offset + length) that exist: a span that may be shorter than length,
// or empty when offset lies beyond the image.
std::vector<uint8_t> ImageSlice(const std::vector<uint8_t>& image, size_t offset, size_t length);

}  // namespace kv
