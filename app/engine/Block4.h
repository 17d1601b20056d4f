#pragma once
// TBlock4: the block packet of the 2048- and 1024-byte families, in wire format:
//   0x40 | length (16-bit LE) | address (32-bit LE) | length data bytes | Crc16 (LE)
// The CRC covers every byte before it. The buffer holds at most cMaxData data bytes; a length
// above that is held at cMaxData, so no accessor ever reaches past the buffer.
//
// Threading: a plain value; one thread at a time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kv {

class TBlock4 {
public:
    static constexpr size_t cHeaderSize = 7;
    static constexpr size_t cCrcSize = 2;
    static constexpr size_t cMaxData = 2048;
    static constexpr size_t cPacketSize = cHeaderSize + cMaxData + cCrcSize;  // 2057
    static constexpr uint8_t cMarker = 0x40;

    TBlock4() = default;  // all zero

    uint32_t GetAddress() const;
    void SetAddress(uint32_t address);
    uint16_t GetLength() const;
    void SetLength(uint16_t length);  // held at cMaxData
    void SetMarker() { FPacket[0] = cMarker; }
    // Copies up to GetLength() bytes from data; data bytes beyond it are ignored, and data
    // shorter than the length leaves the rest zero.
    void SetData(std::span<const uint8_t> data);
    void SetCrc(uint16_t crc);  // the two bytes after the data, low byte first

    // The bytes that go on the line: GetLength() + 9.
    size_t Size() const { return cHeaderSize + GetLength() + cCrcSize; }
    const uint8_t* Bytes() const { return FPacket.data(); }

private:
    std::array<uint8_t, cPacketSize> FPacket{};
};

// Crc16 over the first count bytes of the packet (count is held to the buffer).
uint16_t BlockCrc(const TBlock4& packet, size_t count);

// A whole packet: marker, length, address, the image bytes from address (as far as the image
// has them), CRC.
TBlock4 MakeBlockPacket(const std::vector<uint8_t>& image, uint32_t address, uint16_t length);

}  // namespace kv
