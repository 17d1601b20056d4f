#pragma once
// UTF-8 (the text of the whole program) to and from UTF-16 (the text of every Win32 call) and
// the ANSI code page, and Windows' error codes as errno values, so shared code keeps one way of
// telling a failure.
//
// Threading: any thread.

#include <cstdint>
#include <string>

namespace kv {

std::wstring WideText(const std::string& utf8);
std::string Utf8Text(const std::wstring& wide);
std::string Utf8Text(const wchar_t* wide);

// UTF-8 to and from the system's ANSI code page, for the few interfaces that still speak it.
// False when the page lacks one of the text's characters (a best-fit or default character would
// name another file), or, from the page, for bytes that are no text of it.
bool AnsiOfUtf8(const std::string& utf8, std::string& ansi);
bool Utf8OfAnsi(const std::string& ansi, std::string& utf8);

// The errno value nearest to a Win32 error code (EIO when there is none).
int ErrnoOf(uint32_t winError);

}  // namespace kv
