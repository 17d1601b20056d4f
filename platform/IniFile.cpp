#include "platform/IniFile.h"

#include "platform/Cp1251.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

// A settings file is a few hundred bytes; anything this big is not ours.
constexpr size_t cMaxFileSize = 1 << 20;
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
std::string KeyLineOf(const std::string& key, const std::string& value)
{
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

// The whole file, or nothing when it is missing, unreadable, not a regular file or too big.
std::string ReadWholeFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string text;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
        && static_cast<size_t>(info.st_size) <= cMaxFileSize) {
        char chunk[4096];
        ssize_t got;
        while ((got = read(fd, chunk, sizeof chunk)) > 0 || (got < 0 && errno == EINTR))
            if (got > 0 && text.size() + got <= cMaxFileSize)
                text.append(chunk, got);
    }
    close(fd);
    return text;
}

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno != EINTR)
            return false;
        done += put > 0 ? put : 0;
    }
    return true;
}

void SyncFolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Temporary file beside the target, synced, then renamed over it: the target is either the old
// file or the new one, never a part of either. Returns 0 or the errno of the failed step.
int ReplaceFile(const std::string& path, const std::string& bytes)
{
    std::string target = path;
    if (char* resolved = realpath(path.c_str(), nullptr)) {  // write through a symbolic link
        target = resolved;
        free(resolved);
    }
    std::string temp = target + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat info {};
    const mode_t mode = stat(target.c_str(), &info) == 0 ? info.st_mode & 07777 : 0644;
    int error = 0;
    if (fchmod(fd, mode) != 0 || !WriteAll(fd, bytes) || fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && rename(temp.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0)
        unlink(temp.c_str());
    else
        SyncFolderOf(target);
    return error;
}

bool IsValidName(const std::string& name, std::string_view forbidden)
{
    return !Trim(name).empty() && name.find_first_of(forbidden) == std::string::npos;
}

}  // namespace

TIniFile::TIniFile(std::string path) : FPath(std::move(path))
{
    Parse(ReadWholeFile(FPath));
}

void TIniFile::Parse(const std::string& raw)
{
    std::string_view text = raw;
    if (text.find('\0') != std::string_view::npos)
        return;  // binary: read as empty, replaced on the first write
    FBom = text.starts_with(cBom);
    if (FBom)
        text.remove_prefix(cBom.size());
    const bool utf8 = IsValidUtf8(text);
    FUtf8 = FBom || (utf8 && std::any_of(text.begin(), text.end(), [](char c) { return c & 0x80; }));
    FCrLf = text.find('\n') == std::string_view::npos || text.find("\r\n") != std::string_view::npos;
    const std::string decoded = utf8 ? std::string(text) : Cp1251ToUtf8(text);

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
        || std::string_view(";#[").find(Trim(key)[0]) != std::string_view::npos
        || value.find_first_of("\r\n") != std::string::npos) {
        FLastError = "Недопустимое имя или значение для файла настроек: [" + section + "] " + key;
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
    std::string text;
    for (const TLine& line : lines)
        text += line.Text + (FCrLf ? "\r\n" : "\n");
    bool utf8 = FUtf8;
    std::string bytes;
    if (!utf8) {
        bool lossless = true;
        bytes = Utf8ToCp1251(text, &lossless);
        utf8 = !lossless;
    }
    if (utf8)
        bytes = (FBom ? std::string(cBom) : std::string()) + text;
    if (const int error = ReplaceFile(FPath, bytes); error != 0) {
        FLastError = "Ошибка записи файла настроек " + FPath + ": " + std::strerror(error);
        return false;
    }
    FLines = std::move(lines);
    FUtf8 = utf8;
    FLastError.clear();
    return true;
}

}  // namespace kv
