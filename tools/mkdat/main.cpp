// kalvera-mkdat: writes a firmware image file (.dat) with a correct length and checksum, for
// tests, samples and the device simulator. The data is a deterministic function of the seed.

#include "app/engine/FirmwareFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* cUsage =
    "Использование: kalvera-mkdat [параметры] ФАЙЛ.dat\n"
    "  --format N   формат заголовка (0)\n"
    "  --major N    версия, первое число (1)\n"
    "  --minor N    версия, второе число (0)\n"
    "  --build N    версия, третье число, формат 3 (0)\n"
    "  --class N    класс устройства, формат 3 (0)\n"
    "  --code N     код семейства (формат 2) или модели (формат 3) (0)\n"
    "  --size N     длина данных в байтах (4096)\n"
    "  --seed N     начальное число для данных (1)\n";

// Leaves room for the header, so data plus cFirmwareHeaderSize stays within 0xFFFFFF.
constexpr unsigned long cMaxDataSize = 0xFFFFFF - kv::cFirmwareHeaderSize;

struct TOptions {
    // main reads these by fixed index, so inserting an option shifts the numbers used there too.
    unsigned long Values[8] = {0, 1, 0, 0, 0, 0, 4096, 1};
    std::string Output;
};

// Option names in the order of TOptions::Values, with the largest value each may take.
constexpr std::pair<std::string_view, unsigned long> cOptions[] = {
    {"--format", 255}, {"--major", 255}, {"--minor", 255}, {"--build", 255},
    {"--class", 255},  {"--code", 255},  {"--size", cMaxDataSize}, {"--seed", 0xFFFFFFFF},
};

// Base 0 lets the prefix choose the radix: 4096 and 0x1000 are equal, and 010 is 8. The value is
// written even when the result is false.
bool ParseNumber(const char* text, unsigned long limit, unsigned long& value)
{
    char* end = nullptr;
    // strtoul sets errno on overflow but never clears it, so an older error would reject a good
    // number.
    errno = 0;
    value = std::strtoul(text, &end, 0);
    // An empty text would otherwise pass as 0, and strtoul wraps a negative number round instead
    // of failing.
    return *text != '\0' && *text != '-' && *end == '\0' && errno == 0 && value <= limit;
}

bool ParseArguments(int argc, char** argv, TOptions& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        size_t option = 0;
        while (option < std::size(cOptions) && cOptions[option].first != arg)
            ++option;
        // A word that is no option name is taken as the output file; a leading dash or a second
        // name fails the parse.
        if (option == std::size(cOptions)) {
            if (arg.starts_with("-") || !options.Output.empty())
                return false;
            options.Output = arg;
            continue;
        }
        // The argc test comes before argv[i] is read, so an option without a value is refused. A
        // repeated option overwrites the earlier value.
        if (++i == argc || !ParseNumber(argv[i], cOptions[option].second, options.Values[option])) {
            std::fprintf(stderr, "Неверное значение параметра %s\n", cOptions[option].first.data());
            return false;
        }
    }
    return !options.Output.empty();
}

std::vector<uint8_t> SeededData(size_t size, uint32_t seed)
{
    std::mt19937 generator(seed);  // its output sequence is fixed by the standard
    std::vector<uint8_t> data(size);
    // Takes the top byte of each 32-bit output directly, because the standard's distributions may
    // differ between libraries.
    for (uint8_t& byte : data)
        byte = static_cast<uint8_t>(generator() >> 24);
    return data;
}

}  // namespace

int main(int argc, char** argv)
{
    TOptions options;
    if (!ParseArguments(argc, argv, options)) {
        std::fputs(cUsage, stderr);
        return 2;
    }
    const auto* v = options.Values;
    // The casts lose nothing, since cOptions caps these six values at 255.
    const kv::TFirmwareHeader header =
        kv::MakeFirmwareHeader(static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]),
                               static_cast<uint8_t>(v[2]), static_cast<uint8_t>(v[3]),
                               static_cast<uint8_t>(v[4]), static_cast<uint8_t>(v[5]));
    const std::vector<uint8_t> file =
        kv::BuildImageFile(header, SeededData(v[6], static_cast<uint32_t>(v[7])));
    std::ofstream out(options.Output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // Closing flushes the buffer, so the one test below covers a failed open, write or flush.
    out.close();
    if (!out) {
        std::fprintf(stderr, "Ошибка записи файла %s\n", options.Output.c_str());
        return 1;
    }
    return 0;
}
