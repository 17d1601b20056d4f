#pragma once
// UTF-8 (the text of the whole program) to and from UTF-16 (the text of every Win32 call), and
// Windows' error codes as errno values, so shared code keeps one way of telling a failure.
//
// Threading: any thread.

#include <cstdint>
#include <string>

namespace kv {

std::wstring WideText(const std::string& utf8);
std::string Utf8Text(const std::wstring& wide);
std::string Utf8Text(const wchar_t* wide);

// The errno value nearest to a Win32 error code (EIO when there is none).
int ErrnoOf(uint32_t winError);

}  // namespace kv
