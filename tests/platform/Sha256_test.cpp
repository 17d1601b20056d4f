// SHA-256 from the system's library: the standard's own examples, also fed in pieces.
#include "platform/Sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

std::span<const uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(Sha256, KnownDigestsWholeAndInPieces) {
    TSha256 empty;
    EXPECT_EQ(empty.Hex(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    TSha256 abc;
    abc.Add(Bytes("a"));
    abc.Add(Bytes(""));
    abc.Add(Bytes("bc"));
    EXPECT_EQ(abc.Hex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    TSha256 million;
    const std::string thousand(1000, 'a');
    for (int i = 0; i < 1000; ++i) million.Add(Bytes(thousand));
    EXPECT_EQ(million.Hex(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
}  // namespace kv
