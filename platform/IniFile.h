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
// decided by what the file holds and kept on every rewrite, and the bytes written are always read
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
// Writing: every Write/Erase changes the file at once, and only in what it changes. It reads the
// file afresh under the file's lock (SafeFile.h), sets or removes that one key in what it read
// and writes the result through at once (a temporary file in the same folder, synced, renamed
// over the old one), so lines other programs or the operator wrote since this object read the
// file (other sections, other keys, comments, their order) are kept byte for byte, and a crash,
// a kill or a full disk never leaves a half written or empty file. A value this object already
// holds for the key (read, or written by it) is not written again: a key the program did not
// change keeps what was put there meanwhile. On failure the method returns false, the file on
// disk and the values in memory stay as they were, and LastError() says why (Russian, for the
// operator). Names with line breaks or NUL, a key with "=" or a section with "]", and names that
// are not UTF-8 cannot be stored and are refused the same way. EraseKey removes every line of
// that key in the section.
//
// A file the operator made read-only (no write permission at all) is read as usual and never
// written (ReadOnly()); one that has become read-only by the time of a write refuses it. A
// symbolic link of another user on the way to the file is never followed, and another user's
// file (or folder on the way) in a folder that others may write is not taken: the file then
// reads as one that could not be read. A write keeps the file's owner, group and mode, and fails
// where it could not keep them (another user's file; SafeFile.h).
//
// Reads see the file as it was when the object was made, with the object's own changes.
// Threading: one object per thread; objects in any threads and processes may write the same
// file.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kv {

namespace ini {

// One line of the file, internal to TIniFile.
struct TLine {
    std::string Text;     // the line as read (UTF-8), written back unchanged
    std::string Section;  // for a section header: its name
    std::string Key;      // for a key line: its name
    std::string Value;    // for a key line: its value
    bool IsSection = false;
    bool IsKey = false;
};

}  // namespace ini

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
    // Writes the key only where the file, read afresh under its lock, does not hold it yet (or
    // holds this value): a name two programs hand out is the first one's. False with held set
    // to the value found when another program was first (this object's reads then show it
    // too); false with LastError when the write failed.
    bool WriteNewString(const std::string& section, const std::string& key, const std::string& value,
                        std::string& held);
    // Removes the key; true when the key is gone afterwards (also when it never was there).
    bool EraseKey(const std::string& section, const std::string& key);

    // Why the last failed write failed; empty after a successful one.
    const std::string& LastError() const { return FLastError; }
    // Why the existing file could not be read (it is then never written); empty when it was
    // read or does not exist.
    const std::string& ReadError() const { return FReadError; }
    // The file was read but has no write permission: it is never written.
    bool ReadOnly() const { return FReadOnly; }

private:
    friend class TIniSave;

    bool ValidKey(const std::string& section, const std::string& key);
    bool Change(const std::function<void(std::vector<ini::TLine>&)>& edit);

    std::string FPath;
    std::vector<ini::TLine> FLines;  // the file as read, with this object's own changes
    bool FReadOnly = false;
    std::string FLastError;
    std::string FReadError;
    std::optional<std::chrono::steady_clock::time_point> FSaveDeadline;  // set by a TIniSave
};

// A save of several keys: while it lives, the writes through ini share one deadline for the
// file's lock, so a file another program keeps locked costs the save one wait; the writes after
// that deadline fail at once with the same reason unless the lock is free by then. ini may be
// null (nothing to do). Threading: as ini's.
class TIniSave {
public:
    explicit TIniSave(TIniFile* ini);
    ~TIniSave();
    TIniSave(const TIniSave&) = delete;
    TIniSave& operator=(const TIniSave&) = delete;

private:
    TIniFile* FIni;
    std::optional<std::chrono::steady_clock::time_point> FOuter;  // an enclosing save's
};

}  // namespace kv
