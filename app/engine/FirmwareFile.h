#pragma once
// The firmware image file (.dat): a 16-byte header, then the image data.
//
// Header bytes (numbers big-endian): 0 VerMajor, 1 VerMinor, 5 VerBuild, 6 DevClass, 7 DevCode,
// 10 Format, 11..13 FileLength (the whole file, header included), 14..15 Checksum (Crc16 of the
// data). Bytes 2..4, 8, 9 are not read by this tool.
//
// ReadImageFile reads and checks one file for a family, in this order, and stops at the first
// refusal:
//   no name                        -> isNoName, no message;
//   cannot open / not a regular file -> "Ошибка открытия файла.";
//   (the block count is set here, from the file's size, whatever follows)
//   Format 2 and DevCode != family -> "Dat файл другого типа устройств.";
//   size != FileLength, or shorter than the header -> "Неверная длина файла.";
//   reading the data fails (also: the file shrank meanwhile, no memory) -> "Ошибка открытия файла.";
//   Crc16 of the data != Checksum  -> "Ошибка контрольной суммы файла.".
// The data is read only after the length check, and FileLength is 24 bits wide, so no more than
// 16 MiB is ever read into memory, whatever the file's real size. Never throws.
//
// Pure functions apart from reading the file; safe from any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv {

constexpr size_t cFirmwareHeaderSize = 16;

struct TFirmwareHeader {
    std::array<uint8_t, cFirmwareHeaderSize> Bytes{};

    uint8_t VerMajor() const { return Bytes[0]; }
    uint8_t VerMinor() const { return Bytes[1]; }
    uint8_t VerBuild() const { return Bytes[5]; }
    uint8_t DevClass() const { return Bytes[6]; }
    uint8_t DevCode() const { return Bytes[7]; }
    uint8_t Format() const { return Bytes[10]; }
    uint32_t FileLength() const;
    uint16_t Checksum() const;
};

// A header with these fields set and every other byte zero (FileLength and Checksum are
// filled by BuildImageFile).
TFirmwareHeader MakeFirmwareHeader(uint8_t format, uint8_t verMajor, uint8_t verMinor,
                                   uint8_t verBuild = 0, uint8_t devClass = 0, uint8_t devCode = 0);

// Bytes per block for a family: 2048 for 31 and 40, 1024 for 62, 256 for every other.
size_t BlockSizeOf(uint8_t family);
// Blocks of a data part: the 2048- and 1024-byte families round up (a shorter last block), the
// 256-byte families round down (a tail under 256 bytes is not counted). Saturates at 65535.
uint16_t BlockCountOf(size_t dataLength, uint8_t family);

enum TImageStatus : uint8_t {
    isLoaded,
    isNoName,
    isOpenError,
    isOtherDevice,
    isBadLength,
    isBadChecksum
};

struct TImageFileResult {
    TImageStatus Status = isNoName;
    TFirmwareHeader Header;      // as read; zeros where nothing was read
    bool BlockCountSet = false;
    uint16_t BlockCount = 0;
    bool ImageRead = false;      // the caller replaces its image only when this is true
    std::vector<uint8_t> Image;  // the data part, when read
    const char* Message = nullptr;  // the refusal text; nullptr when loaded or no name

    bool Loaded() const { return Status == isLoaded; }
};

TImageFileResult ReadImageFile(const std::string& path, uint8_t family);

// The refusal text of a status ("Неверная длина файла." for isBadLength); nullptr for isLoaded
// and isNoName.
const char* RefusalText(TImageStatus status);

// The version label of a header: "1.07", "0.00" (format 1), "1.02.03" (format 3); nullopt for
// format 4 and above, where the label keeps the text it had.
std::optional<std::string> FileVersionText(const TFirmwareHeader& header);

// A whole .dat file: the header with FileLength and Checksum filled in, then the data. Data
// longer than 16 MiB - 17 bytes does not fit the 24-bit length, and the file fails the length
// check, as a real one would.
std::vector<uint8_t> BuildImageFile(TFirmwareHeader header, const std::vector<uint8_t>& data);

}  // namespace kv
