/*
 * Packs and unpacks the packet's little-endian fields in one fixed buffer. The stored length
 * decides how much data is copied and where the CRC goes, so it must be set before both, and the
 * CRC comes last because it covers the rest.
 */
#include "app/engine/Block4.h"

#include "link/Crc16.h"

#include <algorithm>

namespace kv {

uint32_t TBlock4::GetAddress() const {
    // The top byte is widened to unsigned first, since a promoted int shifted by 24 could run into
    // the sign bit.
    return FPacket[3] | FPacket[4] << 8 | FPacket[5] << 16 | uint32_t{FPacket[6]} << 24;
}

void TBlock4::SetAddress(uint32_t address) {
    for (int i = 0; i < 4; ++i) FPacket[3 + i] = static_cast<uint8_t>(address >> (8 * i));
}

uint16_t TBlock4::GetLength() const { return static_cast<uint16_t>(FPacket[1] | FPacket[2] << 8); }

void TBlock4::SetLength(uint16_t length) {
    // A length of 5000 is held as 2048 and stored as 00 08.
    const auto held = static_cast<uint16_t>(std::min<size_t>(length, cMaxData));
    FPacket[1] = static_cast<uint8_t>(held);
    FPacket[2] = static_cast<uint8_t>(held >> 8);
}

void TBlock4::SetData(std::span<const uint8_t> data) {
    const size_t count = std::min<size_t>(data.size(), GetLength());
    std::copy_n(data.begin(), count, FPacket.begin() + cHeaderSize);
}

void TBlock4::SetCrc(uint16_t crc) {
    const size_t at = cHeaderSize + GetLength();
    FPacket[at] = static_cast<uint8_t>(crc);
    FPacket[at + 1] = static_cast<uint8_t>(crc >> 8);
}

uint16_t BlockCrc(const TBlock4& packet, size_t count) {
    return Crc16(packet.Bytes(), 0, std::min(count, TBlock4::cPacketSize));
}

TBlock4 MakeBlockPacket(const std::vector<uint8_t>& image, uint32_t address, uint16_t length) {
    TBlock4 packet;
    packet.SetMarker();
    packet.SetLength(length);
    packet.SetAddress(address);
    // subspan needs an offset within the image; past the end the data bytes simply stay zero.
    if (address < image.size())
        packet.SetData(std::span<const uint8_t>(image).subspan(address));
    packet.SetCrc(BlockCrc(packet, TBlock4::cHeaderSize + packet.GetLength()));
    return packet;
}

}  // namespace kv
