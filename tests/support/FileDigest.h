#pragma once
// A file's bytes and their SHA-256 as the journal writes it, for tests that check a record
// against the file it names.
#include "platform/Sha256.h"

#include <fstream>
#include <iterator>
#include <string>

namespace kv::test {

inline std::string FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

inline std::string Sha256Of(const std::string& bytes) {
    TSha256 sha;
    sha.Add({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    return sha.Hex();
}

}  // namespace kv::test
