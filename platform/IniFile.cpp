#include "platform/IniFile.h"

#include "platform/Cp1251.h"
#include "platform/IniFileDisk.h"
#include "platform/IniFileText.h"
#include "platform/Utf8.h"

#include <charconv>
#include <cstring>

namespace kv {

namespace {

constexpr std::string_view cBom = "\xEF\xBB\xBF";

std::string Trim(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

bool IsQuoted(std::string_view value)
{
    return value.size() >= 2 && value.front() == value.back()
        && (value.front() == '"' || value.front() == '\'');
}

// Spaces at the ends would be trimmed and a quoted value unquoted on reading: such values are
// written in quotes so that they read back as they were.
std::string KeyLineOf(const std::string& key, const std::string& rawValue)
{
    const std::string value = ini::EscapeValue(rawValue);
    const bool needsQuotes = !value.empty()
        && (value.front() == ' ' || value.front() == '\t' || value.back() == ' '
            || value.back() == '\t' || IsQuoted(value));
    return key + "=" + (needsQuotes ? "\"" + value + "\"" : value);
}

bool SameName(const std::string& a, const std::string& b)
{
    return FoldCase(a) == FoldCase(b);
}

bool ParseInteger(const std::string& text, int& value)
{
    std::string_view digits = text;
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative || (!digits.empty() && digits.front() == '+'))
        digits.remove_prefix(1);
    int base = 10;
    if (digits.starts_with("0x") || digits.starts_with("0X")) {
        digits.remove_prefix(2);
        base = 16;
    } else if (digits.starts_with("$")) {
        digits.remove_prefix(1);
        base = 16;
    }
    unsigned long long magnitude = 0;  // unsigned: a second sign is not a digit
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, magnitude, base);
    const unsigned long long limit = negative ? 0x80000000ull : 0x7FFFFFFFull;
    if (digits.empty() || error != std::errc() || stop != end || magnitude > limit)
        return false;
    value = static_cast<int>(negative ? -static_cast<long long>(magnitude)
                                      : static_cast<long long>(magnitude));
    return true;
}

bool IsValidName(const std::string& name, std::string_view forbidden)
{
    return !Trim(name).empty() && name.find_first_of(forbidden) == std::string::npos
        && IsValidUtf8(name);
}

std::string LineEnd(bool crLf)
{
    return crLf ? "\r\n" : "\n";
}

}  // namespace

TIniFile::TIniFile(std::string path) : FPath(std::move(path))
{
    ini::TFileBytes file = ini::ReadFileBytes(FPath);
    if (file.Error.empty() && file.Bytes.find('\0') != std::string::npos)
        file.Error = "это не текстовый файл";
    if (!file.Error.empty()) {
        FReadError = "Ошибка чтения файла настроек " + FPath + ": " + file.Error;
        return;
    }
    Parse(file.Bytes);
}

void TIniFile::Parse(const std::string& raw)
{
    std::string_view text = raw;
    FBom = text.starts_with(cBom);
    if (FBom)
        text.remove_prefix(cBom.size());
    FUtf8 = FBom || ini::ReadsAsUtf8(text);
    FCrLf = text.find('\n') == std::string_view::npos || text.find("\r\n") != std::string_view::npos;
    if (text.empty() || text.ends_with('\n'))
        FTail = LineEnd(text.empty() || text.ends_with("\r\n"));
    else
        FTail = text.ends_with('\r') ? "\r" : "";
    const std::string decoded = FUtf8 ? std::string(text) : Cp1251ToUtf8(text);

    size_t start = 0;
    while (start < decoded.size()) {
        size_t end = decoded.find('\n', start);
        if (end == std::string::npos)
            end = decoded.size();
        std::string_view line(decoded.data() + start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        FLines.push_back(LineOf(std::string(line)));
        start = end + 1;
    }
}

TIniFile::TLine TIniFile::LineOf(std::string text)
{
    TLine line;
    const std::string trimmed = Trim(text);
    if (trimmed.starts_with('[')) {
        line.IsSection = true;
        line.Section = Trim(std::string_view(trimmed).substr(1, trimmed.find(']') - 1));
    } else if (!trimmed.empty() && trimmed[0] != ';' && trimmed[0] != '#') {
        const size_t equals = trimmed.find('=');
        if (equals != std::string::npos) {
            line.IsKey = true;
            line.Key = Trim(std::string_view(trimmed).substr(0, equals));
            line.Value = Trim(std::string_view(trimmed).substr(equals + 1));
            if (IsQuoted(line.Value))
                line.Value = line.Value.substr(1, line.Value.size() - 2);
            line.Value = ini::UnescapeValue(line.Value);
        }
    }
    line.Text = std::move(text);
    return line;
}

int TIniFile::FindSection(const std::string& section) const
{
    const std::string name = Trim(section);
    for (size_t i = 0; i < FLines.size(); ++i)
        if (FLines[i].IsSection && SameName(FLines[i].Section, name))
            return static_cast<int>(i);
    return -1;
}

int TIniFile::SectionEnd(int sectionLine) const
{
    size_t i = sectionLine + 1;
    while (i < FLines.size() && !FLines[i].IsSection)
        ++i;
    return static_cast<int>(i);
}

int TIniFile::FindKey(int sectionLine, const std::string& key) const
{
    const std::string name = Trim(key);
    const int end = SectionEnd(sectionLine);
    for (int i = sectionLine + 1; i < end; ++i)
        if (FLines[i].IsKey && SameName(FLines[i].Key, name))
            return i;
    return -1;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const
{
    const int sectionLine = FindSection(section);
    const int keyLine = sectionLine < 0 ? -1 : FindKey(sectionLine, key);
    return keyLine < 0 ? defaultValue : FLines[keyLine].Value;
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key,
                          int defaultValue) const
{
    int value = 0;
    return ParseInteger(ReadString(section, key, {}), value) ? value : defaultValue;
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const
{
    std::vector<std::string> keys;
    const int sectionLine = FindSection(section);
    if (sectionLine < 0)
        return keys;
    const int end = SectionEnd(sectionLine);
    for (int i = sectionLine + 1; i < end; ++i)
        if (FLines[i].IsKey)
            keys.push_back(FLines[i].Key);
    return keys;
}

bool TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value)
{
    if (!IsValidName(section, "]\r\n") || !IsValidName(key, "=\r\n")
        || std::string_view(";#[").find(Trim(key)[0]) != std::string_view::npos) {
        FLastError = "Недопустимое имя для файла настроек: [" + section + "] " + key;
        return false;
    }
    std::vector<TLine> lines = FLines;
    TLine keyLine = LineOf(KeyLineOf(Trim(key), value));
    const int sectionLine = FindSection(section);
    if (sectionLine < 0) {
        lines.push_back(LineOf("[" + Trim(section) + "]"));
        lines.push_back(std::move(keyLine));
        return Commit(std::move(lines));
    }
    const int found = FindKey(sectionLine, key);
    if (found >= 0) {
        lines[found] = std::move(keyLine);
        return Commit(std::move(lines));
    }
    int after = sectionLine;
    for (int i = sectionLine + 1; i < SectionEnd(sectionLine); ++i)
        if (lines[i].IsKey)
            after = i;
    lines.insert(lines.begin() + after + 1, std::move(keyLine));
    return Commit(std::move(lines));
}

bool TIniFile::WriteInteger(const std::string& section, const std::string& key, int value)
{
    return WriteString(section, key, std::to_string(value));
}

bool TIniFile::EraseKey(const std::string& section, const std::string& key)
{
    const int sectionLine = FindSection(section);
    if (sectionLine < 0 || FindKey(sectionLine, key) < 0)
        return true;
    std::vector<TLine> lines;
    const int end = SectionEnd(sectionLine);
    for (int i = 0; i < static_cast<int>(FLines.size()); ++i)
        if (i <= sectionLine || i >= end || !FLines[i].IsKey || !SameName(FLines[i].Key, Trim(key)))
            lines.push_back(FLines[i]);
    return Commit(std::move(lines));
}

bool TIniFile::Commit(std::vector<TLine> lines)
{
    if (!FReadError.empty()) {
        FLastError = FReadError;
        return false;
    }
    bool utf8 = FUtf8;
    bool bom = FBom;
    std::string bytes;
    for (int pass = 0; pass < 2; ++pass) {  // the second pass adds what makes it read back right
        const bool marked = !lines.empty() && Trim(lines.front().Text) == ini::Cp1251Mark;
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i)
            text += lines[i].Text + (i + 1 < lines.size() ? LineEnd(FCrLf) : FTail);
        if (!utf8) {
            bool lossless = true;
            bytes = Utf8ToCp1251(text, &lossless);
            utf8 = !lossless;
            if (utf8 && marked) {
                lines.erase(lines.begin());
                continue;
            }
            if (!utf8 && !ini::IsAscii(bytes) && ini::ReadsAsUtf8(bytes)) {
                lines.insert(lines.begin(), LineOf(std::string(ini::Cp1251Mark)));
                continue;
            }
        }
        if (utf8) {
            bom = bom || (!ini::IsAscii(text) && !ini::ReadsAsUtf8(text));
            bytes = (bom ? std::string(cBom) : std::string()) + text;
        }
        break;
    }
    if (const int error = ini::ReplaceFile(FPath, bytes); error != 0) {
        FLastError = "Ошибка записи файла настроек " + FPath + ": " + std::strerror(error);
        return false;
    }
    FLines = std::move(lines);
    FUtf8 = utf8;
    FBom = bom;
    FLastError.clear();
    return true;
}

}  // namespace kv
