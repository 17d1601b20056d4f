#include "platform/IniFile.h"

#include "platform/Cp1251.h"
#include "platform/IniFileText.h"
#include "platform/SafeFile.h"
#include "platform/Utf8.h"

#include <charconv>

namespace kv {

namespace {

using ini::TLine;
using TLines = std::vector<TLine>;

constexpr std::string_view cBom = "\xEF\xBB\xBF";
// A settings file is a few hundred bytes; anything bigger than this is not ours.
constexpr size_t cMaxFileSize = 1 << 20;

// The file's lines and the way they are written.
struct TDocument {
    TLines Lines;
    bool Utf8 = false;  // written in UTF-8; otherwise in code page 1251 when it can be
    bool Bom = false;   // the UTF-8 file began with a byte order mark
    bool CrLf = true;   // the line ends the file is written with
    std::string Tail = "\r\n";  // what follows the last line: a line end, a bare CR or nothing
};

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

// A NUL would make the whole file unreadable as text.
bool IsValidName(const std::string& name, char separator)
{
    return !Trim(name).empty() && name.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos
        && name.find(separator) == std::string::npos && IsValidUtf8(name);
}

std::string LineEnd(bool crLf)
{
    return crLf ? "\r\n" : "\n";
}

// Why what was read cannot be taken as settings; empty when it can.
std::string ContentProblem(const TFileContent& content)
{
    if (!content.Error.empty())
        return content.Error;
    return content.Bytes.find('\0') == std::string::npos ? std::string() : "это не текстовый файл";
}

TLine LineOf(std::string text)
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

TDocument Parse(const std::string& raw)
{
    TDocument document;
    std::string_view text = raw;
    document.Bom = text.starts_with(cBom);
    if (document.Bom)
        text.remove_prefix(cBom.size());
    document.Utf8 = document.Bom || ini::ReadsAsUtf8(text);
    document.CrLf = text.find('\n') == std::string_view::npos || text.find("\r\n") != std::string_view::npos;
    if (text.empty() || text.ends_with('\n'))
        document.Tail = LineEnd(text.empty() || text.ends_with("\r\n"));
    else
        document.Tail = text.ends_with('\r') ? "\r" : "";
    const std::string decoded = document.Utf8 ? std::string(text) : Cp1251ToUtf8(text);

    size_t start = 0;
    while (start < decoded.size()) {
        size_t end = decoded.find('\n', start);
        if (end == std::string::npos)
            end = decoded.size();
        std::string_view line(decoded.data() + start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        document.Lines.push_back(LineOf(std::string(line)));
        start = end + 1;
    }
    return document;
}

// A line that ends in CR (its value does) keeps it only where CR LF or a bare CR follows; before
// a LF, or as the last line of a file without a line end, the CR would read as part of the line
// end. Such a key line is written in the form that keeps its value.
void KeepTrailingCrs(TDocument& document)
{
    TLines& lines = document.Lines;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string end = i + 1 < lines.size() ? LineEnd(document.CrLf) : document.Tail;
        if (lines[i].IsKey && lines[i].Text.ends_with('\r') && !end.starts_with('\r'))
            lines[i] = LineOf(KeyLineOf(lines[i].Key, lines[i].Value));
    }
}

// The bytes of the document; it may take a charset mark or turn UTF-8 so they read back right.
std::string Render(TDocument& document)
{
    KeepTrailingCrs(document);
    TLines& lines = document.Lines;
    for (int pass = 0; pass < 2; ++pass) {  // the second pass adds what makes it read back right
        const bool marked = !lines.empty() && Trim(lines.front().Text) == ini::Cp1251Mark;
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i)
            text += lines[i].Text + (i + 1 < lines.size() ? LineEnd(document.CrLf) : document.Tail);
        if (!document.Utf8) {
            bool lossless = true;
            std::string bytes = Utf8ToCp1251(text, &lossless);
            document.Utf8 = !lossless;
            if (document.Utf8 && marked) {
                lines.erase(lines.begin());
                continue;
            }
            if (!document.Utf8 && !ini::IsAscii(bytes) && ini::ReadsAsUtf8(bytes)) {
                lines.insert(lines.begin(), LineOf(std::string(ini::Cp1251Mark)));
                continue;
            }
            if (!document.Utf8)
                return bytes;
        }
        document.Bom = document.Bom || (!ini::IsAscii(text) && !ini::ReadsAsUtf8(text));
        return (document.Bom ? std::string(cBom) : std::string()) + text;
    }
    return {};  // not reached: the second pass always returns
}

int FindSection(const TLines& lines, const std::string& section)
{
    const std::string name = Trim(section);
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].IsSection && SameName(lines[i].Section, name))
            return static_cast<int>(i);
    return -1;
}

int SectionEnd(const TLines& lines, int sectionLine)
{
    size_t i = sectionLine + 1;
    while (i < lines.size() && !lines[i].IsSection)
        ++i;
    return static_cast<int>(i);
}

int FindKey(const TLines& lines, int sectionLine, const std::string& key)
{
    const std::string name = Trim(key);
    const int end = SectionEnd(lines, sectionLine);
    for (int i = sectionLine + 1; i < end; ++i)
        if (lines[i].IsKey && SameName(lines[i].Key, name))
            return i;
    return -1;
}

// The line of the key, or -1.
int KeyLine(const TLines& lines, const std::string& section, const std::string& key)
{
    const int sectionLine = FindSection(lines, section);
    return sectionLine < 0 ? -1 : FindKey(lines, sectionLine, key);
}

void SetKey(TLines& lines, const std::string& section, const std::string& key, const std::string& value)
{
    TLine keyLine = LineOf(KeyLineOf(Trim(key), value));
    const int sectionLine = FindSection(lines, section);
    if (sectionLine < 0) {
        lines.push_back(LineOf("[" + Trim(section) + "]"));
        lines.push_back(std::move(keyLine));
        return;
    }
    if (const int found = FindKey(lines, sectionLine, key); found >= 0) {
        lines[found] = std::move(keyLine);
        return;
    }
    int after = sectionLine;
    for (int i = sectionLine + 1; i < SectionEnd(lines, sectionLine); ++i)
        if (lines[i].IsKey)
            after = i;
    lines.insert(lines.begin() + after + 1, std::move(keyLine));
}

void RemoveKey(TLines& lines, const std::string& section, const std::string& key)
{
    const int sectionLine = FindSection(lines, section);
    if (sectionLine < 0)
        return;
    const int end = SectionEnd(lines, sectionLine);
    TLines kept;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        if (i <= sectionLine || i >= end || !lines[i].IsKey || !SameName(lines[i].Key, Trim(key)))
            kept.push_back(std::move(lines[i]));
    lines = std::move(kept);
}

}  // namespace

TIniFile::TIniFile(std::string path) : FPath(std::move(path))
{
    const TFileContent file = ReadSafeFile(FPath, cMaxFileSize);
    if (const std::string problem = ContentProblem(file); !problem.empty()) {
        FReadError = "Ошибка чтения файла настроек " + FPath + ": " + problem;
        return;
    }
    FReadOnly = file.ReadOnly;
    FLines = Parse(file.Bytes).Lines;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const
{
    const int keyLine = KeyLine(FLines, section, key);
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
    const int sectionLine = FindSection(FLines, section);
    if (sectionLine < 0)
        return keys;
    const int end = SectionEnd(FLines, sectionLine);
    for (int i = sectionLine + 1; i < end; ++i)
        if (FLines[i].IsKey)
            keys.push_back(FLines[i].Key);
    return keys;
}

bool TIniFile::ValidKey(const std::string& section, const std::string& key)
{
    if (IsValidName(section, ']') && IsValidName(key, '=')
        && std::string_view(";#[").find(Trim(key)[0]) == std::string_view::npos)
        return true;
    FLastError = "Недопустимое имя для файла настроек: [" + section + "] " + key;
    return false;
}

bool TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value)
{
    if (!ValidKey(section, key))
        return false;
    if (const int held = KeyLine(FLines, section, key); held >= 0 && FLines[held].Value == value) {
        FLastError.clear();
        return true;
    }
    return Change([&](TLines& lines) { SetKey(lines, section, key, value); });
}

bool TIniFile::WriteNewString(const std::string& section, const std::string& key,
                              const std::string& value, std::string& held)
{
    held.clear();
    if (!ValidKey(section, key))
        return false;
    // Runs on the file as it is now, then on this object's lines: the second run takes over
    // what the first found.
    const auto claim = [&](TLines& lines) {
        if (held.empty())
            if (const int line = KeyLine(lines, section, key); line >= 0 && lines[line].Value != value)
                held = lines[line].Value;
        SetKey(lines, section, key, held.empty() ? value : held);
    };
    return Change(claim) && held.empty();
}

bool TIniFile::WriteInteger(const std::string& section, const std::string& key, int value)
{
    return WriteString(section, key, std::to_string(value));
}

bool TIniFile::EraseKey(const std::string& section, const std::string& key)
{
    if (KeyLine(FLines, section, key) < 0)
        return true;
    return Change([&](TLines& lines) { RemoveKey(lines, section, key); });
}

bool TIniFile::Change(const std::function<void(TLines&)>& edit)
{
    if (!FReadError.empty()) {
        FLastError = FReadError;
        return false;
    }
    if (FReadOnly) {
        FLastError = "Файл настроек " + FPath + " только для чтения: он не изменён.";
        return false;
    }
    const std::string error = UpdateSafeFile(FPath, cMaxFileSize,
        [&edit](const TFileContent& now, std::string& refusal) -> std::optional<std::string> {
            refusal = ContentProblem(now);
            if (!refusal.empty())
                return std::nullopt;
            TDocument document = Parse(now.Bytes);
            edit(document.Lines);
            std::string bytes = Render(document);
            if (bytes == now.Bytes)
                return std::nullopt;
            return bytes;
        }, FSaveDeadline.value_or(LockDeadline()));
    if (!error.empty()) {
        FLastError = "Ошибка записи файла настроек " + FPath + ": " + error;
        return false;
    }
    edit(FLines);
    FLastError.clear();
    return true;
}

TIniSave::TIniSave(TIniFile* ini) : FIni(ini)
{
    if (!FIni)
        return;
    FOuter = FIni->FSaveDeadline;
    if (!FOuter)
        FIni->FSaveDeadline = LockDeadline();
}

TIniSave::~TIniSave()
{
    if (FIni)
        FIni->FSaveDeadline = FOuter;
}

}  // namespace kv
