/*
 * Decodes and encodes UTF-8 one character at a time and builds case folding on top. FoldCase walks
 * the text with NextUtf8, maps each decoded character through LowerOf and writes it with
 * AppendUtf8; bytes that fail to decode are copied as they are. No state is kept between calls.
 */
#include "platform/Utf8.h"

namespace kv {

namespace {

struct TLead {
    unsigned char Mask;     // bits of the lead byte that carry the character
    int Continuations;
    char32_t Least;         // the smallest character this length may encode
};

bool LeadOf(unsigned char byte, TLead& lead)
{
    if (byte < 0x80) lead = {0x7F, 0, 0};
    else if ((byte & 0xE0) == 0xC0) lead = {0x1F, 1, 0x80};
    else if ((byte & 0xF0) == 0xE0) lead = {0x0F, 2, 0x800};
    else if ((byte & 0xF8) == 0xF0) lead = {0x07, 3, 0x10000};
    else return false;
    return true;
}

char32_t LowerOf(char32_t ch)
{
    // Both alphabets lie 0x20 below their small letters: U+0410 becomes U+0430.
    if ((ch >= U'A' && ch <= U'Z') || (ch >= U'А' && ch <= U'Я'))
        return ch + 0x20;
    if (ch >= 0x0400 && ch <= 0x040F)  // Ѐ..Џ, Ё among them
        return ch + 0x50;
    if (ch == 0x0490)                  // Ґ
        return 0x0491;
    return ch;
}

}  // namespace

bool NextUtf8(std::string_view text, size_t& pos, char32_t& ch)
{
    // Stepping first means each failure return below leaves pos one byte on, with ch untouched.
    // The caller must pass pos < text.size().
    const size_t start = pos++;
    TLead lead;
    if (!LeadOf(static_cast<unsigned char>(text[start]), lead))
        return false;
    if (text.size() - start <= static_cast<size_t>(lead.Continuations))
        return false;
    char32_t value = static_cast<unsigned char>(text[start]) & lead.Mask;
    for (int i = 1; i <= lead.Continuations; ++i) {
        const auto byte = static_cast<unsigned char>(text[start + i]);
        if ((byte & 0xC0) != 0x80)
            return false;
        // Ё is D0 81: 0x10 << 6 | 0x01 gives 0x401.
        value = value << 6 | (byte & 0x3F);
    }
    if (value < lead.Least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return false;
    pos = start + 1 + lead.Continuations;
    ch = value;
    return true;
}

void AppendUtf8(std::string& out, char32_t ch)
{
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | ch >> 6);
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | ch >> 12);
        out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | ch >> 18);
        out += static_cast<char>(0x80 | (ch >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

std::string FoldCase(std::string_view text)
{
    std::string out;
    // Folding keeps a character's encoded length, so this is the exact final size.
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t start = pos;
        char32_t ch;
        if (NextUtf8(text, pos, ch))
            AppendUtf8(out, LowerOf(ch));
        else
            out.append(text.substr(start, pos - start));
    }
    return out;
}

}  // namespace kv
