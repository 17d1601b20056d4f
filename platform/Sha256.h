#pragma once
// SHA-256 of bytes given in pieces, from the system's kept library: nettle on POSIX systems
// (platform/posix/Sha256.cpp), the system's own BCrypt on Windows (platform/win32/Sha256.cpp).
// Threading: one object per thread at a time.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kv {

class TSha256 {
public:
    TSha256();
    ~TSha256();
    TSha256(const TSha256&) = delete;
    TSha256& operator=(const TSha256&) = delete;

    void Add(std::span<const uint8_t> bytes);
    // The digest of everything added, as 64 lower-case hex digits; empty when the system's
    // library failed. The object is spent after it.
    std::string Hex();

private:
    struct TState;
    std::unique_ptr<TState> FState;
};

// The digest's bytes as lower-case hex.
std::string HexOf(std::span<const uint8_t> bytes);

}  // namespace kv
