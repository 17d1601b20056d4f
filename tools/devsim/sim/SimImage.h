#pragma once
// The image a simulated device has received, assembled from its blocks by address.
//
// Bytes never written read 0xFF, like erased flash. Blocks() counts the block writes the device
// accepted (a block written twice counts twice).
//
// Threading: plain data, no shared state.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class TSimImage {
public:
    void Store(uint32_t address, const uint8_t* data, size_t count);
    void Clear();

    const std::vector<uint8_t>& Bytes() const { return FBytes; }
    size_t Size() const { return FBytes.size(); }
    size_t Blocks() const { return FBlocks; }

private:
    std::vector<uint8_t> FBytes;
    size_t FBlocks = 0;
};

// The part of a file's data the tool sends to a device of this block format: the 256-byte
// frames leave out a tail shorter than a block; packets and framed writes send everything.
std::vector<uint8_t> ExpectedImage(const std::vector<uint8_t>& fileData, bool wholeImage);

// Compares a received image with the expected one; returns "" when they are equal, else a line
// that says where they differ.
std::string CompareImage(const TSimImage& image, const std::vector<uint8_t>& expected);

}  // namespace kv
