#include "link/Crc16.h"

#include <array>

namespace kv {

namespace {

// The register as the bitwise routine sees it is 24 bits: the sum in bits 23..8, the next byte
// in bits 7..0. Eight shift steps then move the sum's high byte out through the feedback; the
// table holds what that byte feeds back (its remainder times x^16).
constexpr std::array<uint16_t, 256> MakeTable()
{
    std::array<uint16_t, 256> table{};
    for (uint32_t high = 0; high < 256; ++high) {
        uint32_t r = high << 16;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 0x800000) ? (r << 1) ^ 0x800500 : r << 1;
        table[high] = static_cast<uint16_t>(r >> 8);
    }
    return table;
}

constexpr std::array<uint16_t, 256> cTable = MakeTable();

constexpr uint16_t Step(uint16_t sum, uint8_t byte)
{
    return static_cast<uint16_t>(((sum & 0xFF) << 8 | byte) ^ cTable[sum >> 8]);
}

uint16_t Sum(const uint8_t* buffer, size_t start, size_t stop)
{
    uint16_t sum = 0;
    for (size_t i = start; i < stop; ++i)
        sum = Step(sum, buffer[i]);
    return sum;
}

}  // namespace

uint16_t Crc16(const uint8_t* buffer, size_t start, size_t stop)
{
    return stop <= start ? 0 : Sum(buffer, start, stop);
}

uint16_t Crc16Umts(const uint8_t* buffer, size_t start, size_t stop)
{
    if (stop <= start)
        return 0;
    return Step(Step(Sum(buffer, start, stop), 0), 0);
}

}  // namespace kv
