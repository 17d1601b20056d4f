// Escaping of texts for people's eyes.
#include "platform/PrintableText.h"

#include "platform/Utf8.h"

#include <cstdio>

namespace kv {

namespace {

// wide: a character (C1 control) as "\u00HH", apart from a stray byte's "\xHH".
void AppendHex(std::string& out, unsigned value, bool wide) {
    char text[8];
    std::snprintf(text, sizeof text, wide ? "\\u%04x" : "\\x%02x", value);
    out += text;
}

void AppendEscaped(std::string& out, char32_t ch) {
    switch (ch) {
        case U'\n': out += "\\n"; return;
        case U'\r': out += "\\r"; return;
        case U'\t': out += "\\t"; return;
        default: break;
    }
    if (ch < 0x20 || ch == 0x7F) AppendHex(out, static_cast<unsigned>(ch), false);
    else if (ch >= 0x80 && ch < 0xA0) AppendHex(out, static_cast<unsigned>(ch), true);
    else AppendUtf8(out, ch);
}

std::string Printable(std::string_view text, bool joinLines) {
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        if (joinLines && text.substr(pos, 2) == "\r\n") {
            out += ' ';
            pos += 2;
            continue;
        }
        const size_t start = pos;
        char32_t ch = 0;
        if (NextUtf8(text, pos, ch)) AppendEscaped(out, ch);
        else AppendHex(out, static_cast<unsigned char>(text[start]), false);
    }
    return out;
}

}  // namespace

std::string PrintableName(std::string_view text) { return Printable(text, false); }

std::string PrintableLine(std::string_view text) { return Printable(text, true); }

}  // namespace kv
