// The remote-control role: the first claim on the session's name has it, every later one not,
// until the first is given back.
#include "app/engine/win32/RemoteRole.h"
#include "platform/KvVersion.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kv;

TEST(RemoteRole, OnlyTheFirstClaimOfTheSessionHoldsIt) {
    const wchar_t* name = L"Local\\kalvera-update-test-claim";
    auto first = std::make_unique<TSessionClaim>(name);
    EXPECT_TRUE(first->First());
    EXPECT_FALSE(TSessionClaim(name).First());
    first.reset();
    EXPECT_TRUE(TSessionClaim(name).First()) << "given back with its handle";

    EXPECT_TRUE(HoldsRemoteRole());
    EXPECT_TRUE(HoldsRemoteRole()) << "held to the process's end";
    EXPECT_FALSE(TSessionClaim(L"Local\\kalvera-update-remote-control-" KV_VERSION).First());
}
