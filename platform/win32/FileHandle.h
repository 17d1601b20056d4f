#pragma once
// A file handle owned by one scope: closed when the scope ends or the handle is replaced.
//
// Threading: one thread at a time, as the handle's user.

#include <windows.h>

namespace kv {

class THandle {
public:
    explicit THandle(HANDLE h = INVALID_HANDLE_VALUE) : FHandle(h) {}
    ~THandle() { Reset(); }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    HANDLE Get() const { return FHandle; }
    bool Valid() const { return FHandle != INVALID_HANDLE_VALUE; }
    void Reset(HANDLE h = INVALID_HANDLE_VALUE) {
        if (Valid()) CloseHandle(FHandle);
        FHandle = h;
    }

private:
    HANDLE FHandle;
};

}  // namespace kv
