// SHA-256 from the system's BCrypt.
#include "platform/Sha256.h"

#include <windows.h>
#include <bcrypt.h>

namespace kv {

struct TSha256::TState {
    BCRYPT_ALG_HANDLE Algorithm = nullptr;
    BCRYPT_HASH_HANDLE Hash = nullptr;
    bool Failed = false;
};

TSha256::TSha256() : FState(std::make_unique<TState>()) {
    FState->Failed =
        BCryptOpenAlgorithmProvider(&FState->Algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0 ||
        BCryptCreateHash(FState->Algorithm, &FState->Hash, nullptr, 0, nullptr, 0, 0) != 0;
}

TSha256::~TSha256() {
    if (FState->Hash) BCryptDestroyHash(FState->Hash);
    if (FState->Algorithm) BCryptCloseAlgorithmProvider(FState->Algorithm, 0);
}

void TSha256::Add(std::span<const uint8_t> bytes) {
    if (FState->Failed || bytes.empty()) return;
    FState->Failed = BCryptHashData(FState->Hash, const_cast<PUCHAR>(bytes.data()),
                                    static_cast<ULONG>(bytes.size()), 0) != 0;
}

std::string TSha256::Hex() {
    uint8_t digest[32];
    if (FState->Failed || BCryptFinishHash(FState->Hash, digest, sizeof digest, 0) != 0) return {};
    return HexOf(digest);
}

}  // namespace kv
