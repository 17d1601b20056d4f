/*
 * Reads a .dat file into memory, checks it against its own header, and builds such files.
 * ReadImageFile opens the file and hands it to CheckOpenFile, which fills one result step by step.
 * Refuse stamps a status and a text on what was gathered so far, so a refused result can still
 * carry the block count, the header or even the image. BuildImageFile is the reverse and writes
 * length and checksum where FileLength and Checksum read them.
 */
#include "app/engine/FirmwareFile.h"

#include "link/Crc16.h"
#include "platform/SystemFile.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <new>

namespace kv {

namespace {

constexpr const char* cOpenError = "Ошибка открытия файла.";
constexpr const char* cOtherDevice = "Dat файл другого типа устройств.";
constexpr const char* cBadLength = "Неверная длина файла.";
constexpr const char* cBadChecksum = "Ошибка контрольной суммы файла.";

struct TBlockRule {
    uint8_t Family;
    size_t Size;
};

// Every family not listed sends 256-byte blocks and drops a shorter tail.
constexpr TBlockRule cLargeBlocks[] = {{31, 2048}, {40, 2048}, {62, 1024}};
constexpr size_t cDefaultBlockSize = 256;

TImageFileResult Refuse(TImageFileResult result, TImageStatus status, const char* message)
{
    result.Status = status;
    result.Message = message;
    return result;
}

// The checks after the file is open.
TImageFileResult CheckOpenFile(const TFileReader& file, uint8_t family)
{
    const uint64_t size = file.Size();
    TImageFileResult result;
    // A file of 16 bytes or fewer counts as having no data; a plain subtraction would wrap to a
    // huge length.
    const uint64_t dataLength = size > cFirmwareHeaderSize ? size - cFirmwareHeaderSize : 0;
    // Where size_t is 32 bits wide, a plain cast could turn a huge file into a small count. The
    // clamped length still gives 65535 blocks.
    result.BlockCount = BlockCountOf(dataLength > std::numeric_limits<size_t>::max()
                                         ? std::numeric_limits<size_t>::max()
                                         : static_cast<size_t>(dataLength),
                                     family);
    result.BlockCountSet = true;

    // A short file fills only part of the header and the rest stays zero. With 12 bytes, Format
    // and DevCode are already present, so such a file can be refused as another device's before
    // its length is judged.
    const size_t headerPart = size < cFirmwareHeaderSize ? size : cFirmwareHeaderSize;
    if (!file.ReadAt(result.Header.Bytes.data(), headerPart, 0))
        return Refuse(std::move(result), isOpenError, cOpenError);
    if (result.Header.Format() == 2 && result.Header.DevCode() != family)
        return Refuse(std::move(result), isOtherDevice, cOtherDevice);
    // A file shorter than its header can never be what the header says.
    if (size < cFirmwareHeaderSize || size != result.Header.FileLength())
        return Refuse(std::move(result), isBadLength, cBadLength);

    // Read into a local first, so a failed read leaves the result's Image empty and ImageRead
    // false.
    std::vector<uint8_t> image;
    try {
        image.resize(dataLength);
    } catch (const std::bad_alloc&) {
        return Refuse(std::move(result), isOpenError, cOpenError);
    }
    if (!file.ReadAt(image.data(), image.size(), cFirmwareHeaderSize))
        return Refuse(std::move(result), isOpenError, cOpenError);
    result.Image = std::move(image);
    // Set before the checksum test: a file with a bad checksum is refused, yet its data is
    // returned as read.
    result.ImageRead = true;
    if (Crc16(result.Image.data(), 0, result.Image.size()) != result.Header.Checksum())
        return Refuse(std::move(result), isBadChecksum, cBadChecksum);
    result.Status = isLoaded;
    return result;
}

}  // namespace

uint32_t TFirmwareHeader::FileLength() const
{
    // Bytes 0x01, 0x02, 0x10 give 0x010210, which is 66064.
    return uint32_t(Bytes[11]) << 16 | uint32_t(Bytes[12]) << 8 | Bytes[13];
}

uint16_t TFirmwareHeader::Checksum() const
{
    return static_cast<uint16_t>(Bytes[14] << 8 | Bytes[15]);
}

TFirmwareHeader MakeFirmwareHeader(uint8_t format, uint8_t verMajor, uint8_t verMinor,
                                   uint8_t verBuild, uint8_t devClass, uint8_t devCode)
{
    TFirmwareHeader header;
    header.Bytes[0] = verMajor;
    header.Bytes[1] = verMinor;
    header.Bytes[5] = verBuild;
    header.Bytes[6] = devClass;
    header.Bytes[7] = devCode;
    header.Bytes[10] = format;
    return header;
}

size_t BlockSizeOf(uint8_t family)
{
    for (const TBlockRule& rule : cLargeBlocks)
        if (rule.Family == family)
            return rule.Size;
    return cDefaultBlockSize;
}

uint16_t BlockCountOf(size_t dataLength, uint8_t family)
{
    const size_t size = BlockSizeOf(family);
    const size_t whole = dataLength / size;
    // 5000 bytes make 3 blocks for family 31 (two of 2048 and one of 904), but 19 blocks of 256
    // for a default family, whose last 136 bytes are not counted.
    const size_t count = size == cDefaultBlockSize || dataLength % size == 0 ? whole : whole + 1;
    // Without the clamp, 65536 blocks would be cast to 0.
    return static_cast<uint16_t>(count < 0xFFFF ? count : 0xFFFF);
}

const char* RefusalText(TImageStatus status)
{
    switch (status) {
        case isOpenError: return cOpenError;
        case isOtherDevice: return cOtherDevice;
        case isBadLength: return cBadLength;
        case isBadChecksum: return cBadChecksum;
        default: return nullptr;
    }
}

TImageFileResult ReadImageFile(const std::string& path, uint8_t family)
{
    if (path.empty())
        return {};
    TFileReader file;
    if (!file.Open(path))
        return Refuse({}, isOpenError, cOpenError);
    return CheckOpenFile(file, family);
}

std::optional<std::string> FileVersionText(const TFirmwareHeader& header)
{
    // The longest text, "255.255.255", takes 12 bytes with its terminator.
    char text[16];
    switch (header.Format()) {
    case 0:
    case 2:
        // The precision pads the minor number to two digits, so 1 and 7 read "1.07"; three digits
        // are printed in full.
        std::snprintf(text, sizeof text, "%d.%.2d", header.VerMajor(), header.VerMinor());
        return text;
    case 1:
        return "0.00";
    case 3:
        std::snprintf(text, sizeof text, "%d.%.2d.%.2d", header.VerMajor(), header.VerMinor(),
                      header.VerBuild());
        return text;
    default:
        return std::nullopt;
    }
}

std::vector<uint8_t> BuildImageFile(TFirmwareHeader header, const std::vector<uint8_t>& data)
{
    const size_t length = cFirmwareHeaderSize + data.size();
    const uint16_t checksum = Crc16(data.data(), 0, data.size());
    // 300 data bytes give length 316, stored as 0x00, 0x01, 0x3C. The header was passed by value,
    // so the caller's copy keeps its old bytes.
    header.Bytes[11] = static_cast<uint8_t>(length >> 16);
    header.Bytes[12] = static_cast<uint8_t>(length >> 8);
    header.Bytes[13] = static_cast<uint8_t>(length);
    header.Bytes[14] = static_cast<uint8_t>(checksum >> 8);
    header.Bytes[15] = static_cast<uint8_t>(checksum);
    std::vector<uint8_t> file(length);
    std::copy(header.Bytes.begin(), header.Bytes.end(), file.begin());
    std::copy(data.begin(), data.end(), file.begin() + cFirmwareHeaderSize);
    return file;
}

}  // namespace kv
