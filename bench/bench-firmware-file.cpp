// Prints how fast the checksum runs and how long loading the largest possible image takes.

#include "app/engine/FirmwareFile.h"
#include "link/Crc16.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point start)
{
    return std::chrono::duration<double>(TClock::now() - start).count();
}

}  // namespace

int main()
{
    constexpr size_t cLargest = 0xFFFFFF - kv::cFirmwareHeaderSize;  // the 24-bit length's limit
    std::vector<uint8_t> data(cLargest);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 131 + (i >> 9));

    constexpr int cRounds = 5;
    auto start = TClock::now();
    unsigned sink = 0;
    for (int round = 0; round < cRounds; ++round)
        sink += kv::Crc16(data.data(), 0, data.size());
    const double crcSeconds = SecondsSince(start) / cRounds;
    std::printf("Crc16 over %zu bytes: %.1f ms, %.0f MB/s (sum %04x)\n", data.size(),
                crcSeconds * 1e3, data.size() / crcSeconds / 1e6, sink & 0xFFFF);

    const auto path = std::filesystem::temp_directory_path() / "kv-bench-largest.dat";
    const std::vector<uint8_t> file = kv::BuildImageFile(kv::MakeFirmwareHeader(0, 1, 0), data);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    start = TClock::now();
    kv::TImageFileResult result;
    for (int round = 0; round < cRounds; ++round)
        result = kv::ReadImageFile(path.string(), 6);
    std::printf("ReadImageFile of a %zu-byte file: %.1f ms (loaded: %s, %u blocks)\n", file.size(),
                SecondsSince(start) / cRounds * 1e3, result.Loaded() ? "yes" : "no",
                result.BlockCount);
    std::filesystem::remove(path);
    return result.Loaded() ? 0 : 1;
}
