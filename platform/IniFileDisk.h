#pragma once
// The INI file's disk side, internal to TIniFile: reading a whole file with the reason it could
// not be read, and replacing a file so that it is always either the old one or the new one.
//
// Replacing writes an unnamed temporary file (O_TMPFILE) in the target's folder, syncs it, links
// it under a sibling name "<file>.kvtmp-..." and renames that over the target; where the file
// system has no unnamed files, the sibling is created by name. A writer holds an exclusive
// flock on its temporary file until the rename, so a sibling nobody holds a lock on was left by
// a writer that was killed: every replace removes such stale siblings first.
// Threading: any thread; nothing guards against two processes replacing the same file at once.

#include <string>

namespace kv::ini {

// A settings file is a few hundred bytes; anything bigger than this is not ours.
constexpr size_t cMaxFileSize = 1 << 20;

struct TFileBytes {
    std::string Bytes;
    std::string Error;  // why an existing file could not be read; empty when read or missing
};

TFileBytes ReadFileBytes(const std::string& path);

// Returns 0 or the errno of the step that failed; on failure the target is unchanged and no
// temporary file is left.
int ReplaceFile(const std::string& path, const std::string& bytes);

}  // namespace kv::ini
