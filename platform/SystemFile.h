#pragma once
// Files as the system has them, for the shared layers, which make no system call themselves: a
// regular file read at offsets (the firmware file), a file written from its start (the protocol
// trace). Paths are UTF-8; on Windows they go to the system as UTF-16, never through the ANSI
// code page. Failures are told in the system's own words (strerror, or Windows' message table).
//
// Threading: one object per thread at a time.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kv {

class TFileReader {
public:
    TFileReader() = default;
    ~TFileReader();
    TFileReader(const TFileReader&) = delete;
    TFileReader& operator=(const TFileReader&) = delete;

    // Opens path when it is a regular file; a named pipe or a device is refused without
    // waiting for it.
    bool Open(const std::string& path);
    uint64_t Size() const { return FSize; }
    // Reads exactly count bytes from offset; false on an error or an early end of the file.
    bool ReadAt(void* buffer, size_t count, uint64_t offset) const;

private:
    std::intptr_t FHandle = -1;
    uint64_t FSize = 0;
};

class TFileWriter {
public:
    TFileWriter() = default;
    ~TFileWriter();
    TFileWriter(const TFileWriter&) = delete;
    TFileWriter& operator=(const TFileWriter&) = delete;

    // Creates path, or empties it; empty, or why not in a few English words. On POSIX systems
    // a link is never followed, a FIFO never waited for, and only a regular file is taken, not
    // another user's (not root's) in a folder others may write, such as /tmp: anybody may leave
    // a file there for this program to write through (platform/posix/PlantedEntry.h).
    std::string Create(const std::string& path);
    // Writes all of bytes after what was written before; empty, or why not.
    std::string Write(const std::string& bytes) const;

private:
    std::intptr_t FHandle = -1;
};

// A relative path as the system opens it, against the current folder ("fw/image.dat" ->
// "/home/op/fw/image.dat", "C:\fw\image.dat"); an absolute or empty path, or one the system
// cannot complete (no current folder), as it is. Nothing is looked up on the disk: links stay
// links, and the file need not exist.
std::string AbsolutePath(const std::string& path);

}  // namespace kv
