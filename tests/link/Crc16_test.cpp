#include "link/Crc16.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kv {
namespace {

const uint8_t* Bytes(const std::string& text)
{
    return reinterpret_cast<const uint8_t*>(text.data());
}

struct TCheckValue {
    std::string Message;
    uint16_t Plain;
    std::optional<uint16_t> Augmented;
};

TEST(Crc16, KnownCheckValues)
{
    const TCheckValue cases[] = {
        {"123456789", 0xD52E, 0xFEE8},
        {"abc", 0xE326, {}},
        {"A", 0x0041, {}},
        {std::string(1, '\xFF'), 0x00FF, {}},
    };
    for (const TCheckValue& c : cases) {
        SCOPED_TRACE(c.Message);
        EXPECT_EQ(Crc16(Bytes(c.Message), 0, c.Message.size()), c.Plain);
        if (c.Augmented) {
            EXPECT_EQ(Crc16Umts(Bytes(c.Message), 0, c.Message.size()), *c.Augmented);
        }
    }
}

TEST(Crc16, EmptyOrReversedRangeIsZero)
{
    const std::string text = "123456789";
    EXPECT_EQ(Crc16(Bytes(text), 0, 0), 0);
    EXPECT_EQ(Crc16(Bytes(text), 5, 5), 0);
    EXPECT_EQ(Crc16(Bytes(text), 7, 3), 0);
    EXPECT_EQ(Crc16Umts(Bytes(text), 7, 3), 0);
}

TEST(Crc16, SumsOnlyTheSubRange)
{
    // A 19-byte reply: "123456789" at offset 4, its last two bytes not covered by the sum.
    const std::vector<uint8_t> reply = {1, 2, 3, 4, '1', '2', '3', '4', '5', '6',
                                        '7', '8', '9', 0, 0, 0, 7, 0xAA, 0xBB};
    const std::vector<uint8_t> covered(reply.begin(), reply.begin() + 17);
    EXPECT_EQ(Crc16(reply.data(), 4, 13), 0xD52E);
    EXPECT_EQ(Crc16(reply.data(), 0, 17), Crc16(covered.data(), 0, covered.size()));
    EXPECT_NE(Crc16(reply.data(), 0, 17), Crc16(reply.data(), 0, 19));
}

TEST(Crc16, PlainEqualsAugmentedOfHeadXorLastTwoBytes)
{
    std::vector<uint8_t> data(300);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 37 + 11);
    for (size_t length : {2u, 3u, 17u, 258u, 300u}) {
        SCOPED_TRACE(length);
        const uint16_t tail = static_cast<uint16_t>(data[length - 2] << 8 | data[length - 1]);
        EXPECT_EQ(Crc16(data.data(), 0, length), Crc16Umts(data.data(), 0, length - 2) ^ tail);
    }
}

TEST(Crc16, RangesBeyond64KiBAreSummedWhole)
{
    // Leading zeros leave the register at 0, so only the digits at the far end decide the sum;
    // offsets cut to 16 bits would sum zeros only.
    std::vector<uint8_t> data(65536, 0);
    const std::string digits = "123456789";
    data.insert(data.end(), digits.begin(), digits.end());
    EXPECT_EQ(Crc16(data.data(), 0, data.size()), 0xD52E);
    EXPECT_EQ(Crc16Umts(data.data(), 0, data.size()), 0xFEE8);
}

}  // namespace
}  // namespace kv
