// The remote-control request parser on any bytes, fed in two pieces as a socket may deliver
// them: never a crash, never a path over the limit, and a complete request encodes back to the
// same bytes when its path has no NUL inside.
#include "app/engine/RemoteControlWire.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t split = size == 0 ? 0 : data[0] % (size + 1);
    std::vector<uint8_t> bytes(data, data + split);
    kv::TRemoteRequest request;
    if (kv::ParseRemoteRequest(bytes, request) == kv::rpInvalid) return 0;
    bytes.assign(data, data + size);
    if (kv::ParseRemoteRequest(bytes, request) != kv::rpComplete) return 0;
    if (request.Path.size() > kv::RemoteMaxPath) std::abort();
    const bool withPath = kv::ReadU32Le(&bytes[8]) != 0;
    if (withPath && request.Path.size() + 1 == bytes.size() - kv::RemoteHeaderSize &&
        kv::EncodeRemoteRequest(request, true) != bytes)
        std::abort();
    if (!withPath && kv::EncodeRemoteRequest(request, false) != bytes) std::abort();
    return 0;
}
