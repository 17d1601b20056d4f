// The engine's pure parts: family rules, adapter names, versions, block packets and frames.
#include "app/engine/AdapterTypes.h"
#include "app/engine/Block4.h"
#include "app/engine/BlockFrame.h"
#include "app/engine/DeviceVersion.h"
#include "app/engine/FamilyRules.h"
#include "link/Crc16.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace kv {
namespace {

// The i / 256 term is needed because i * 7 repeats after 256 bytes: byte 0 is 0 and byte 256 is 1,
// so a block copied from the neighbouring offset does not compare equal.
std::vector<uint8_t> Counting(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    return bytes;
}

TEST(FamilyRules, FixedRateMaskHoldsExactlyTheSixFamilies) {
    const std::set<int> expected{17, 31, 40, 48, 53, 62};
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    // Going through all 256 codes also catches a family wrongly added to the set.
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(IsFixedRateFamily(static_cast<uint8_t>(code)), expected.count(code) == 1) << code;
}

TEST(FamilyRules, StartRateHandlerAndShapeByFamily) {
    struct TCase {
        uint8_t Family;
        TBaudRate Rate;
        TRxHandlerKind Handler;
        TBlockShape Shape;
    };
    // The start rate does not follow from the block shape: family 53 shares bsFrameCrc with 17 and
    // 48 but starts at 115200 instead of 19200. Families 6 and 0 are outside the fixed-rate set
    // and start at 2400.
    const TCase cases[] = {
        {17, cbr19200, rhKD, bsFrameCrc},    {48, cbr19200, rhCNC, bsFrameCrc},
        {53, cbr115200, rhCSM, bsFrameCrc},  {31, cbr115200, rhDefault, bsPacket},
        {40, cbr115200, rhDefault, bsPacket}, {62, cbr115200, rhDefault, bsPacket},
        {6, cbr2400, rhDefault, bsFrame},    {0, cbr2400, rhDefault, bsFrame},
    };
    for (const auto& c : cases) {
        const TFamilyRules& rules = FamilyRules(c.Family);
        // The cast makes a failure print the family as a number; a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(rules.StartRate, c.Rate) << int(c.Family);
        EXPECT_EQ(rules.Handler, c.Handler) << int(c.Family);
        EXPECT_EQ(rules.Shape, c.Shape) << int(c.Family);
    }
}

TEST(FamilyRules, CommandBytes) {
    for (uint8_t family : {6, 7, 10, 12, 30, 52}) EXPECT_EQ(DeviceTypeCommand(family), 0x61);
    for (uint8_t family : {0, 22, 35, 40, 53}) EXPECT_EQ(DeviceTypeCommand(family), 0x63);
    // 2400 and 115200 share the byte 0x50, so a rate cannot be worked out from its command alone.
    const std::pair<TBaudRate, uint8_t> rates[] = {{cbr2400, 0x50},  {cbr4800, 0x51},
                                                   {cbr9600, 0x52},  {cbr19200, 0x53},
                                                   {cbr38400, 0x54}, {cbr115200, 0x50}};
    for (const auto& [rate, command] : rates) EXPECT_EQ(BaudCommand(rate), command) << int(rate);
}

TEST(AdapterTypes, NameUpToTheFirstZeroDecidesTheType) {
    struct TCase {
        std::vector<uint8_t> Reply;
        std::string Text;
        TAdapterType Type;
    };
    // Copies exactly seven characters and no closing zero, so the literal must have at least
    // seven.
    auto bytes = [](const char* s) { return std::vector<uint8_t>(s, s + 7); };
    // The whole text must match, case included: "varkon2" is unknown though "Varkon2" is not. A
    // zero at index 3 cuts the reply to "Var", and bytes above 0x7F pass through unchanged.
    const TCase cases[] = {
        {bytes("Varkon2"), "Varkon2", atBaudSwitch}, {bytes("Varkon3"), "Varkon3", atReopen},
        {bytes("Varkon4"), "Varkon4", atRefused3},   {bytes("Varkon+"), "Varkon+", atDirect},
        {bytes("VarkonB"), "VarkonB", atFramed},     {bytes("VarkonM"), "VarkonM", atRefusedM},
        {{'V', 'a', 'r', 0, 'k', 'o', 'n'}, "Var", atUnknown},
        {bytes("varkon2"), "varkon2", atUnknown},
        {{0xC0, 0xC1, 0, 0, 0, 0, 0}, "\xC0\xC1", atUnknown},
    };
    for (const auto& c : cases) {
        const std::string text = WakeReplyText(c.Reply.data(), c.Reply.size());
        EXPECT_EQ(text, c.Text);
        EXPECT_EQ(AdapterTypeOf(text), c.Type) << c.Text;
    }
    // There is no zero in this array, so only the length argument can stop the scan.
    const uint8_t shortReply[] = {'V', 'a'};
    EXPECT_EQ(WakeReplyText(shortReply, 2), "Va");  // never more than was read
}

// Each byte is written as its two hex digits, so 0x23 reads as 23. The first part drops its
// leading zero in 0x01 but keeps it in 0x0A, while the second part always shows two digits here.
TEST(DeviceVersion, FormatAndParse) {
    EXPECT_EQ(FormatDeviceVersion(0x01, 0x23), "1.23");
    EXPECT_EQ(FormatDeviceVersion(0x12, 0x05), "12.05");
    EXPECT_EQ(FormatDeviceVersion(0x0A, 0x00), "0A.00");
    EXPECT_EQ(FormatDeviceVersion(0x01, 0x0A), "1.0A");
    EXPECT_EQ(FormatDeviceVersion(0xFF, 0xFF), "FF.FF");

    // Parts are read as decimal and weigh 256 apart: "1.23" is 1 * 256 + 23 = 279. A part that is
    // no number or is too large counts as 0 but keeps its place, so "1..2" is 65536 + 0 + 2 =
    // 65538.
    const std::pair<const char*, uint32_t> parsed[] = {
        {"1.23", 279}, {"1.25", 281}, {"1.0A", 256}, {"0.00", 0}, {"", 0},
        {"2.09.01", 2 * 65536 + 9 * 256 + 1}, {"abc", 0}, {"1..2", 65538},
        {"99999999999.1", 1}, {"1.05.07", 65536 + 5 * 256 + 7},
    };
    for (const auto& [text, value] : parsed) EXPECT_EQ(ParseVersion(text), value) << text;
}

// 5000 bytes split into 2048 + 2048 + 904, and the last packet is short rather than padded. Each
// packet adds 9 bytes: seven ahead of the data and two of checksum behind it.
TEST(Block4, PacketsOfAFiveThousandByteImage) {
    const auto image = Counting(5000);
    const std::pair<uint32_t, uint16_t> blocks[] = {{0, 2048}, {2048, 2048}, {4096, 904}};
    for (const auto& [address, length] : blocks) {
        const TBlock4 packet = MakeBlockPacket(image, address, length);
        const uint8_t* p = packet.Bytes();
        ASSERT_EQ(packet.Size(), length + 9u);
        EXPECT_EQ(p[0], 0x40);
        EXPECT_EQ(packet.GetLength(), length);
        EXPECT_EQ(packet.GetAddress(), address);
        EXPECT_TRUE(std::equal(p + 7, p + 7 + length, image.begin() + address));
        // The checksum covers the seven leading bytes as well as the data, and its low byte goes
        // first.
        const uint16_t crc = Crc16(p, 0, 7 + length);
        EXPECT_EQ(p[7 + length], crc & 0xFF);
        EXPECT_EQ(p[8 + length], crc >> 8);
    }
}

TEST(Block4, StaysInsideItsBufferAndTheImage) {
    const auto image = Counting(100);
    // A length the packet cannot hold is held at 2048; bytes the image lacks stay zero.
    const TBlock4 packet = MakeBlockPacket(image, 50, 60000);
    EXPECT_EQ(packet.GetLength(), TBlock4::cMaxData);
    EXPECT_EQ(packet.Size(), TBlock4::cPacketSize);
    const uint8_t* p = packet.Bytes();
    // Only 50 bytes follow address 50 in a 100-byte image, so they fill offsets 7 to 56 of the
    // packet.
    EXPECT_TRUE(std::equal(p + 7, p + 57, image.begin() + 50));
    EXPECT_TRUE(std::all_of(p + 57, p + 7 + 2048, [](uint8_t b) { return b == 0; }));
    // An address beyond the image: data all zero, still a well-formed packet.
    const TBlock4 beyond = MakeBlockPacket(image, 4096, 10);
    EXPECT_EQ(beyond.GetAddress(), 4096u);
    EXPECT_EQ(Crc16(beyond.Bytes(), 0, 17), beyond.Bytes()[17] | beyond.Bytes()[18] << 8);
}

// A plain frame is 2 + 256 bytes and carries only the low byte of the block number, so block
// 0x0102 goes out as 0x02. The other shape sends both number bytes, high first, and adds two
// checksum bytes, also high first, unlike the packets above.
TEST(BlockFrame, FramesOfBothShapes) {
    const auto image = Counting(0x0103 * 256);
    TBlockFrame frame;
    ASSERT_EQ(FillBlockFrame(frame, image, 0x0102, false), 258u);
    EXPECT_EQ(frame[0], 0x41);
    EXPECT_EQ(frame[1], 0x02);
    EXPECT_TRUE(std::equal(frame.begin() + 2, frame.begin() + 258, image.begin() + 0x0102 * 256));

    ASSERT_EQ(FillBlockFrame(frame, image, 0x0102, true), 260u);
    EXPECT_EQ(frame[0], 0x01);
    EXPECT_EQ(frame[1], 0x02);
    const uint16_t crc = Crc16Umts(frame.data(), 0, 258);
    EXPECT_EQ(frame[258], crc >> 8);
    EXPECT_EQ(frame[259], crc & 0xFF);
}

TEST(BlockFrame, CopiesOnlyWhatTheImageHas) {
    const auto image = Counting(300);  // block 1 has 44 bytes, block 2 none
    TBlockFrame frame;
    // The filler makes leftovers visible: a byte the fill does not clear stays 0xEE and fails the
    // zero checks below.
    frame.fill(0xEE);
    FillBlockFrame(frame, image, 1, false);
    EXPECT_TRUE(std::equal(frame.begin() + 2, frame.begin() + 46, image.begin() + 256));
    // The range runs to the end of the buffer, so it includes the bytes past the 258 that a plain
    // frame uses.
    EXPECT_TRUE(std::all_of(frame.begin() + 46, frame.end(), [](uint8_t b) { return b == 0; }));
    FillBlockFrame(frame, image, 0xFFFF, true);
    EXPECT_TRUE(std::all_of(frame.begin() + 2, frame.begin() + 258, [](uint8_t b) { return b == 0; }));
    // An offset past the end gives an empty slice; 300 - 1000 in unsigned arithmetic would wrap to
    // a huge length.
    EXPECT_TRUE(ImageSlice(image, 1000, 256).empty());
}

}  // namespace
}  // namespace kv
