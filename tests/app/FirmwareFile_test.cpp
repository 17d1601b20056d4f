/*
 * Builds firmware images in memory, damages or shortens some of them, and checks how the reader
 * judges each one once it is on disk. A good image comes from BuildImageFile, which fills in
 * length and checksum; With and Cut then spoil a copy, and Put writes it to a temporary folder for
 * ReadImageFile. The expected results cover status, message, block count, header bytes and whether
 * the data was read. Block counts, version labels and the built bytes are checked directly,
 * without a file.
 */
#include "app/engine/FirmwareFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace kv {
namespace {

namespace fs = std::filesystem;

// These texts are compared byte for byte with the reader's messages, so a change of wording or
// source encoding on one side fails the tests.
constexpr const char* cOpenError = "Ошибка открытия файла.";
constexpr const char* cOtherDevice = "Dat файл другого типа устройств.";
constexpr const char* cBadLength = "Неверная длина файла.";
constexpr const char* cBadChecksum = "Ошибка контрольной суммы файла.";

std::vector<uint8_t> Data(size_t length)
{
    std::vector<uint8_t> data(length);
    for (size_t i = 0; i < length; ++i)
        data[i] = static_cast<uint8_t>(i * 7 + i / 256);
    return data;
}

// The file has version 1.07 and is valid as returned; its size is dataLength plus the 16 header
// bytes.
std::vector<uint8_t> Dat(size_t dataLength, uint8_t format = 0, uint8_t devCode = 0)
{
    return BuildImageFile(MakeFirmwareHeader(format, 1, 7, 0, 0, devCode), Data(dataLength));
}

// The vector is taken by value, so the caller's file stays intact. The offset is not checked and
// must lie inside the file.
std::vector<uint8_t> With(std::vector<uint8_t> file, size_t offset, uint8_t value)
{
    file[offset] = value;
    return file;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> file, size_t length)
{
    file.resize(length);
    return file;
}

class FirmwareFileTest : public testing::Test {
protected:
    // Each call overwrites the same image.dat, so a returned path stands for the latest bytes
    // only. The stream is a temporary that closes at the end of its statement, before the caller
    // opens the file.
    std::string Put(const std::vector<uint8_t>& bytes)
    {
        const std::string path = (FFolder / "image.dat").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }

    // Must stay declared before FFolder, whose initialiser reads its path; members are initialised
    // in declaration order.
    test::TTempDir FTemp{"kv-dat"};
    fs::path FFolder = FTemp.Path();
};

// BlockCount is expected for refused files too. ImageRead separates the late failure from the
// early ones: a wrong checksum is found after the data was read, a wrong device or length before.
struct TFileCase {
    const char* Name;
    std::vector<uint8_t> Bytes;
    uint8_t Family;
    TImageStatus Status;
    const char* Message;
    uint16_t BlockCount;
    bool ImageRead;
};

// Offsets 11 to 13 hold the length, high byte first, so 0x0F at 13 claims 527 bytes instead of
// 528. Offset 15 is the low checksum byte, raised from 0xAD to 0xAE. Offset 100 is data byte 84,
// which is 0x4C before it is cleared, so the sum really changes.
TEST_F(FirmwareFileTest, ChecksInOrderWithTheirMessages)
{
    // Dat(512) is 528 = 0x000210 bytes; its checksum is 0x46AD.
    const TFileCase cases[] = {
        {"valid, whole blocks", Dat(4 * 256), 6, isLoaded, nullptr, 4, true},
        {"valid, tail not counted", Dat(1000), 6, isLoaded, nullptr, 3, true},
        {"valid, family 62 rounds up", Dat(1000), 62, isLoaded, nullptr, 1, true},
        {"valid, family 40 rounds up", Dat(5000), 40, isLoaded, nullptr, 3, true},
        {"format 2 for the chosen family", Dat(512, 2, 6), 6, isLoaded, nullptr, 2, true},
        {"header only", Dat(0), 6, isLoaded, nullptr, 0, true},
        {"format 2 for another family", Dat(512, 2, 7), 6, isOtherDevice, cOtherDevice, 2, false},
        {"other family checked before length", With(Dat(512, 2, 7), 13, 0x0F), 6, isOtherDevice,
         cOtherDevice, 2, false},
        {"format 0 ignores the device code", Dat(512, 0, 7), 6, isLoaded, nullptr, 2, true},
        {"length field one short", With(Dat(512), 13, 0x0F), 6, isBadLength, cBadLength, 2, false},
        {"length field says 16 MB", With(Dat(512), 11, 0xFF), 6, isBadLength, cBadLength,
         2, false},
        {"checksum off by one", With(Dat(512), 15, 0xAE), 6, isBadChecksum, cBadChecksum, 2, true},
        {"data changed", With(Dat(512), 100, 0), 40, isBadChecksum, cBadChecksum, 1, true},
        {"15 bytes", Cut(Dat(0), 15), 6, isBadLength,
         cBadLength, 0, false},
        {"empty file", {}, 6, isBadLength, cBadLength, 0, false},
    };
    for (const TFileCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TImageFileResult result = ReadImageFile(Put(c.Bytes), c.Family);
        EXPECT_EQ(result.Status, c.Status);
        EXPECT_STREQ(result.Message, c.Message);
        // Even an empty file sets the count, to 0; only a file that could not be opened leaves it
        // unset, as the next test shows.
        EXPECT_TRUE(result.BlockCountSet);
        EXPECT_EQ(result.BlockCount, c.BlockCount);
        EXPECT_EQ(result.ImageRead, c.ImageRead);
        if (c.ImageRead) {
            EXPECT_EQ(result.Image, std::vector<uint8_t>(c.Bytes.begin() + 16, c.Bytes.end()));
        }
        // Header bytes the file is too short to supply must read as 0, such as byte 15 of the
        // 15-byte file.
        const size_t headerPart = std::min<size_t>(c.Bytes.size(), 16);
        for (size_t i = 0; i < 16; ++i)
            EXPECT_EQ(result.Header.Bytes[i], i < headerPart ? c.Bytes[i] : 0) << "byte " << i;
    }
}

TEST_F(FirmwareFileTest, UnopenableOrNamelessFiles)
{
    const std::string fifo = (FFolder / "pipe.dat").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::pair<std::string, TImageStatus> cases[] = {
        {"", isNoName},
        {(FFolder / "missing.dat").string(), isOpenError},
        {FFolder.string(), isOpenError},
        {fifo, isOpenError},  // must not wait for a writer
    };
    for (const auto& [path, status] : cases) {
        SCOPED_TRACE(path);
        const TImageFileResult result = ReadImageFile(path, 6);
        EXPECT_EQ(result.Status, status);
        // An empty name is no error to report, so it has a status of its own and no message.
        EXPECT_STREQ(result.Message, status == isNoName ? nullptr : cOpenError);
        EXPECT_FALSE(result.BlockCountSet);
        EXPECT_FALSE(result.ImageRead);
        EXPECT_EQ(result.Header.Format(), 0);
    }
}

TEST_F(FirmwareFileTest, HugeFileIsRefusedWithoutReadingIt)
{
    // 64 MiB, sparse: its length cannot match a 24-bit length field, so the data is never read.
    const std::string path = Put(Dat(512));
    // Only the length grows; the 528 bytes at the start keep their valid header, so the refusal
    // comes from the length alone.
    fs::resize_file(path, 64u << 20);
    const TImageFileResult result = ReadImageFile(path, 6);
    EXPECT_EQ(result.Status, isBadLength);
    // 64 MiB would be 262143 blocks of 256 bytes, more than 16 bits hold, so the count stops at
    // its maximum.
    EXPECT_EQ(result.BlockCount, 0xFFFF);
    EXPECT_FALSE(result.ImageRead);
    EXPECT_TRUE(result.Image.empty());
}

TEST(FirmwareBlocks, CountPerFamily)
{
    struct TCase {
        size_t DataLength;
        uint8_t Family;
        size_t BlockSize;
        uint16_t Count;
    };
    // Blocks of 256 bytes drop an unfinished tail (1000 gives 3), while the 1024 and 2048 sizes
    // round up (1025 gives 2). The largest data a 24-bit length allows just fits at 65535 blocks;
    // 2^40 bytes make 2^32 blocks, which would be cut to 0 in 16 bits if the count were not
    // limited.
    const TCase cases[] = {
        {0, 6, 256, 0},       {255, 0, 256, 0},     {256, 6, 256, 1},
        {1000, 17, 256, 3},   {256 * 7, 48, 256, 7}, {1000, 62, 1024, 1},
        {1025, 62, 1024, 2},  {1000, 40, 2048, 1},  {2048, 31, 2048, 1},
        {2049, 31, 2048, 2},  {256 * 9, 40, 2048, 2}, {0, 40, 2048, 0},
        {0xFFFFFF - 16, 6, 256, 65535}, {size_t(1) << 40, 6, 256, 65535},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.DataLength << " bytes, family " << int(c.Family));
        EXPECT_EQ(BlockSizeOf(c.Family), c.BlockSize);
        EXPECT_EQ(BlockCountOf(c.DataLength, c.Family), c.Count);
    }
}

TEST(FirmwareHeader, VersionLabels)
{
    // Parts are decimal, with at least two digits after the first. Format 3 adds the build number,
    // format 1 gives "0.00" whatever its version bytes say, and the formats above 3 tried here
    // have no label at all.
    const std::pair<TFirmwareHeader, std::optional<std::string>> cases[] = {
        {MakeFirmwareHeader(0, 1, 7), "1.07"},
        {MakeFirmwareHeader(2, 1, 12), "1.12"},
        {MakeFirmwareHeader(0, 3, 123), "3.123"},
        {MakeFirmwareHeader(3, 1, 2, 3), "1.02.03"},
        {MakeFirmwareHeader(3, 255, 255, 255), "255.255.255"},
        {MakeFirmwareHeader(1, 9, 9, 9), "0.00"},
        {TFirmwareHeader{}, "0.00"},
        {MakeFirmwareHeader(4, 1, 7), std::nullopt},
        {MakeFirmwareHeader(255, 1, 7), std::nullopt},
    };
    for (const auto& [header, label] : cases)
        EXPECT_EQ(FileVersionText(header), label) << "format " << int(header.Format());
}

TEST(FirmwareHeader, BuiltFileCarriesLengthAndChecksumBigEndian)
{
    const std::vector<uint8_t> data = {'a', 'b', 'c'};
    const std::vector<uint8_t> file = BuildImageFile(MakeFirmwareHeader(3, 1, 2, 3, 1, 5), data);
    ASSERT_EQ(file.size(), 19u);
    TFirmwareHeader header;
    std::copy(file.begin(), file.begin() + 16, header.Bytes.begin());
    EXPECT_EQ(header.FileLength(), 19u);
    EXPECT_EQ(file[14], 0xE3);
    EXPECT_EQ(file[15], 0x26);
    EXPECT_EQ(header.Checksum(), 0xE326);
    EXPECT_EQ(header.DevClass(), 1);
    EXPECT_EQ(header.DevCode(), 5);
    EXPECT_EQ(header.VerBuild(), 3);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 16, file.end()), data);

    // The 19-byte file leaves the two upper length bytes at 0, so a file above 65535 bytes is
    // needed to prove their order.
    const std::vector<uint8_t> large = BuildImageFile({}, Data(70000));
    EXPECT_EQ(large[11], 0x01);
    EXPECT_EQ(large[12], 0x11);
    EXPECT_EQ(large[13], 0x80);  // 70016 = 0x011180
}

}  // namespace
}  // namespace kv
