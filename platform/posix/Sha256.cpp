// SHA-256 from nettle.
#include "platform/Sha256.h"

#include <nettle/sha2.h>

namespace kv {

struct TSha256::TState {
    sha256_ctx Context;
};

TSha256::TSha256() : FState(std::make_unique<TState>()) { sha256_init(&FState->Context); }

TSha256::~TSha256() = default;

void TSha256::Add(std::span<const uint8_t> bytes) {
    sha256_update(&FState->Context, bytes.size(), bytes.data());
}

std::string TSha256::Hex() {
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&FState->Context, sizeof digest, digest);
    return HexOf(digest);
}

}  // namespace kv
