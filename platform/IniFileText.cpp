// The INI file's text rules: the encoding a file is read in, and the escaped form of values.
#include "platform/IniFileText.h"

#include "platform/Cp1251.h"
#include "platform/Utf8.h"

#include <algorithm>

namespace kv::ini {

namespace {

constexpr std::string_view cOpen = "@Bytes(";
constexpr char cHex[] = "0123456789ABCDEF";

std::string_view Trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool LooksEscaped(std::string_view value)
{
    return value.size() > cOpen.size() && value.starts_with(cOpen) && value.ends_with(')');
}

int HexDigit(char c)
{
    const char* found = std::find(cHex, cHex + 16, c >= 'a' && c <= 'f' ? char(c - 32) : c);
    return found == cHex + 16 ? -1 : int(found - cHex);
}

}  // namespace

bool IsAscii(std::string_view bytes)
{
    return std::none_of(bytes.begin(), bytes.end(), [](char c) { return c & 0x80; });
}

bool ReadsAsUtf8(std::string_view bytes)
{
    if (Trimmed(bytes.substr(0, bytes.find('\n'))) == Cp1251Mark)
        return false;
    int wellFormed = 0;
    int malformed = 0;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = std::min(bytes.find('\n', start), bytes.size());
        const std::string_view line = bytes.substr(start, end - start);
        if (!IsAscii(line))
            ++(IsValidUtf8(line) ? wellFormed : malformed);
        start = end + 1;
    }
    return wellFormed > malformed;
}

std::string EscapeValue(const std::string& value)
{
    if (IsValidUtf8(value) && value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos
        && !LooksEscaped(value))
        return value;
    std::string out(cOpen);
    size_t pos = 0;
    while (pos < value.size()) {
        const size_t start = pos;
        char32_t ch;
        const bool plain = NextUtf8(value, pos, ch) && ch != '%' && ch != '\r' && ch != '\n' && ch != 0;
        if (plain) {
            out.append(value, start, pos - start);
            continue;
        }
        for (size_t i = start; i < pos; ++i) {
            const auto byte = static_cast<unsigned char>(value[i]);
            out += {'%', cHex[byte >> 4], cHex[byte & 15]};
        }
    }
    return out + ")";
}

std::string UnescapeValue(const std::string& value)
{
    if (!LooksEscaped(value))
        return value;
    const std::string_view inner(value.data() + cOpen.size(), value.size() - cOpen.size() - 1);
    std::string out;
    for (size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] != '%') {
            out += inner[i];
            continue;
        }
        const int high = i + 2 < inner.size() ? HexDigit(inner[i + 1]) : -1;
        const int low = high < 0 ? -1 : HexDigit(inner[i + 2]);
        if (low < 0)
            return value;  // not written by us: read as it stands
        out += static_cast<char>(high << 4 | low);
        i += 2;
    }
    return out;
}

}  // namespace kv::ini
