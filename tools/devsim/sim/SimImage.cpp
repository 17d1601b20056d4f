/*
 * Assembles received blocks into a flat image and compares it with what a file should have
 * produced.
 */
#include "tools/devsim/sim/SimImage.h"

#include <algorithm>

namespace kv {

void TSimImage::Store(uint32_t address, const uint8_t* data, size_t count) {
    // Widened before adding, so that with a 64-bit size_t a block near the top of the 32-bit range
    // does not wrap.
    const size_t end = size_t{address} + count;
    if (FBytes.size() < end) FBytes.resize(end, 0xFF);
    std::copy_n(data, count, FBytes.begin() + address);
    ++FBlocks;
}

void TSimImage::Clear() {
    FBytes.clear();
    FBlocks = 0;
}

std::vector<uint8_t> ExpectedImage(const std::vector<uint8_t>& fileData, bool wholeImage) {
    if (wholeImage) return fileData;
    // Rounds down to whole blocks: 1000 bytes give 768.
    const size_t whole = fileData.size() / 256 * 256;
    return {fileData.begin(), fileData.begin() + static_cast<std::ptrdiff_t>(whole)};
}

std::string CompareImage(const TSimImage& image, const std::vector<uint8_t>& expected) {
    const std::vector<uint8_t>& got = image.Bytes();
    // Content is compared over the shared length first, so a size message means that the shorter
    // image matches the start of the longer.
    const size_t common = std::min(got.size(), expected.size());
    const auto differ = std::mismatch(got.begin(), got.begin() + common, expected.begin());
    if (differ.first != got.begin() + common)
        return "first difference at byte " + std::to_string(differ.first - got.begin());
    if (got.size() != expected.size())
        return "received " + std::to_string(got.size()) + " bytes, expected " +
               std::to_string(expected.size());
    return "";
}

}  // namespace kv
