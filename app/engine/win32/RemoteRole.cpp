// The remote-control role as a named mutex of the user's session.
#include "app/engine/win32/RemoteRole.h"

#include "platform/KvVersion.h"

namespace kv {

TSessionClaim::TSessionClaim(const wchar_t* name) {
    FMutex = CreateMutexW(nullptr, FALSE, name);
    // No handle: the name exists with rights this process lacks (an elevated copy's), so it
    // is taken all the same.
    FFirst = FMutex != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;
}

TSessionClaim::~TSessionClaim() {
    if (FMutex) CloseHandle(FMutex);
}

bool HoldsRemoteRole() {
    static const TSessionClaim claim(L"Local\\kalvera-update-remote-control-" KV_VERSION);
    return claim.First();
}

}  // namespace kv
