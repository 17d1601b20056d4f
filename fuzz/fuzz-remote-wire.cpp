// The remote-control request parser on any bytes, fed in two pieces as a socket may deliver
// them: never a crash, never a path over the limit, and a complete request encodes back to the
// same bytes when its path has no NUL inside. The same bytes as a window message's data (the
// first byte picks the command): never read past cbData, and what kalvera-remote would send
// reads back as sent.
#include "app/engine/RemoteControlWire.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

void WindowMessage(const uint8_t* data, size_t size) {
    if (size == 0) return;
    const uint32_t command = data[0] % 8;
    // A copy of exactly cbData bytes, so a read past them is the sanitizer's to find.
    const size_t length = size - 1;
    const auto bytes = std::make_unique<uint8_t[]>(length ? length : 1);
    std::copy(data + 1, data + size, bytes.get());
    kv::TRemoteRequest request;
    if (!kv::ParseCopyData(command, uint32_t(length), length ? bytes.get() : nullptr, request)) return;
    if (request.Path.size() > kv::RemoteMaxPath) std::abort();
    const kv::TCopyData sent = kv::EncodeCopyData(request);
    kv::TRemoteRequest back;
    if (!kv::ParseCopyData(sent.Data, sent.Size, sent.Bytes.empty() ? nullptr : sent.Bytes.data(), back) ||
        back.Command != request.Command || back.Path != request.Path ||
        (kv::RemoteArgumentOf(request.Command) == kv::raPortAndKind && back.Argument != request.Argument))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WindowMessage(data, size);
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
