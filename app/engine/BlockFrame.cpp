/*
 * Builds a numbered frame around one 256-byte slice of the image, with or without a CRC. The slice
 * may be short at the image's end, which the zeroed frame pads out.
 */
#include "app/engine/BlockFrame.h"

#include "link/Crc16.h"

#include <algorithm>

namespace kv {

std::vector<uint8_t> ImageSlice(const std::vector<uint8_t>& image, size_t offset, size_t length) {
    if (offset >= image.size()) return {};
    // The check above keeps this subtraction from wrapping below zero.
    const size_t count = std::min(length, image.size() - offset);
    return std::vector<uint8_t>(image.begin() + offset, image.begin() + offset + count);
}

size_t FillBlockFrame(TBlockFrame& frame, const std::vector<uint8_t>& image, uint16_t blockNo,
                      bool withCrc) {
    // The caller may reuse the frame, so bytes of an earlier block must not show through a short
    // slice.
    frame.fill(0);
    const auto data = ImageSlice(image, size_t{blockNo} * cFrameData, cFrameData);
    std::copy(data.begin(), data.end(), frame.begin() + 2);
    const auto high = static_cast<uint8_t>(blockNo >> 8);
    // Block 0x0123 starts 41 23 without a CRC and 01 23 with one.
    frame[0] = withCrc ? high : static_cast<uint8_t>(high + 0x40);
    frame[1] = static_cast<uint8_t>(blockNo);
    if (!withCrc) return cFrameLength;
    const uint16_t crc = Crc16Umts(frame.data(), 0, cFrameLength);
    frame[cFrameLength] = static_cast<uint8_t>(crc >> 8);
    frame[cFrameLength + 1] = static_cast<uint8_t>(crc);
    return cFrameLengthCrc;
}

}  // namespace kv
