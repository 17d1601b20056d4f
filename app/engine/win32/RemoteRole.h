#pragma once
// Which copy of the window answers remote control: the first of the user's session to claim it.
// The claim is a named mutex of the session (the system creates a name once, so two copies
// started at the same moment cannot both take it; a window looked for at start could be found by
// neither). The name holds the version, as the window's caption does: a client finds only a
// window of its own version. A copy that ends, or crashes, gives the claim back with its handle.
//
// Threading: any thread.

#include <windows.h>

namespace kv {

// A claim on a name of the session, held for the object's life.
class TSessionClaim {
public:
    explicit TSessionClaim(const wchar_t* name);
    ~TSessionClaim();
    TSessionClaim(const TSessionClaim&) = delete;
    TSessionClaim& operator=(const TSessionClaim&) = delete;

    // True when no other holder had the name (nor one of higher rights, whose mutex this process
    // may not open).
    bool First() const { return FFirst; }

private:
    HANDLE FMutex = nullptr;
    bool FFirst = false;
};

// The remote-control role of this process, claimed at the first call and held to its end.
bool HoldsRemoteRole();

}  // namespace kv
