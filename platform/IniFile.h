#pragma once
// TIniFile: the settings file in the classic profile-file format ("[section]" lines and
// "key=value" lines).
//
// Reading is tolerant: section and key names compare without regard to case (Latin and Russian
// letters), spaces around names, "=" and values are dropped, one pair of quotes around a value
// is dropped, lines beginning with ";" or "#" and blank lines are comments, CR LF and LF both
// end a line. A missing file or key gives the default.
//
// A file that exists but cannot be read (no permission, not a regular file, bigger than 1 MiB,
// not text: NUL bytes) reads as empty, ReadError() says why, and it is never written over: every
// write fails with that reason, so whatever the file holds stays for the operator to look at.
//
// Encoding (rules in IniFileText.h): the API speaks UTF-8; the file is UTF-8 or code page 1251,
// decided once when it is read and kept on every rewrite, and the bytes written are always read
// back in that same encoding. A new file (or one of plain ASCII) is written in code page 1251
// unless some text cannot be held in it, then in UTF-8; a code page 1251 file that must take
// such a text is rewritten whole in UTF-8 rather than lose characters. A line of a UTF-8 file
// that is not well-formed UTF-8 is kept as its bytes, and its value reads as those bytes. Line
// ends, a UTF-8 byte order mark and the file's last line end (none, CR LF, LF or a bare CR) are
// kept as the file had them (CR LF for a new file).
//
// Values: any byte string can be stored and reads back exactly. One that is not UTF-8 or holds a
// line break (a file name from another system) is written in an escaped form (IniFileText.h).
// Values with spaces at their ends or in quotes are written in quotes.
//
// Writing: every Write/Erase writes the whole file through at once (IniFileDisk.h: an unnamed
// temporary file in the same folder, fsync, renamed over the old one, through a symbolic link to
// its target), so a crash, a kill or a full disk never leaves a half written or empty file, nor
// a temporary file for long. On failure the method returns false, the file on disk and the
// values in memory stay as they were, and LastError() says why (Russian, for the operator).
// Names with line breaks, a key with "=" or a section with "]", and names that are not UTF-8
// cannot be stored and are refused the same way. Lines the object does not change (other
// sections, other keys, comments) are written back as they were. EraseKey removes every line of
// that key in the section.
//
// Threading: one object per thread; nothing guards against other processes writing the file.

#include <string>
#include <vector>

namespace kv {

class TIniFile {
public:
    explicit TIniFile(std::string path);

    const std::string& FileName() const { return FPath; }

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    // A value that is not a whole decimal number (or "0x"/"$" hexadecimal) that fits in an int
    // gives the default.
    int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;
    // The keys of a section, in file order (empty when there is no such section).
    std::vector<std::string> ReadSection(const std::string& section) const;

    bool WriteString(const std::string& section, const std::string& key, const std::string& value);
    bool WriteInteger(const std::string& section, const std::string& key, int value);
    // Removes the key; true when the key is gone afterwards (also when it never was there).
    bool EraseKey(const std::string& section, const std::string& key);

    // Why the last failed write failed; empty after a successful one.
    const std::string& LastError() const { return FLastError; }
    // Why the existing file could not be read (it is then never written); empty when it was
    // read or does not exist.
    const std::string& ReadError() const { return FReadError; }

private:
    struct TLine {
        std::string Text;     // the line as read (UTF-8), written back unchanged
        std::string Section;  // for a section header: its name
        std::string Key;      // for a key line: its name
        std::string Value;    // for a key line: its value
        bool IsSection = false;
        bool IsKey = false;
    };

    void Parse(const std::string& raw);
    static TLine LineOf(std::string text);
    int FindSection(const std::string& section) const;
    int FindKey(int sectionLine, const std::string& key) const;
    int SectionEnd(int sectionLine) const;
    bool Commit(std::vector<TLine> lines);

    std::string FPath;
    std::vector<TLine> FLines;
    bool FUtf8 = false;       // written in UTF-8; otherwise in code page 1251 when it can be
    bool FBom = false;        // the UTF-8 file began with a byte order mark
    bool FCrLf = true;        // the line ends the file is written with
    std::string FTail = "\r\n";  // what follows the last line: a line end, a bare CR or nothing
    std::string FLastError;
    std::string FReadError;
};

}  // namespace kv
