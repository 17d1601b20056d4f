#pragma once
// The adapters that answer the wake byte, told apart by the 7-byte name they reply with.
//
// Pure functions; safe from any thread.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kv {

enum TAdapterType : uint8_t {
    atUnknown = 0,
    atBaudSwitch = 1,   // "Varkon2": switches the line rate on command
    atReopen = 2,       // "Varkon3": follows the operator's rate after a reopen
    atRefused3 = 3,     // "Varkon4": cannot reach the device
    atDirect = 4,       // "Varkon+": passes the identification request on at once
    atFramed = 5,       // "VarkonB": speaks the framed packet protocol
    atRefusedM = 6      // "VarkonM": cannot reach the device
};

constexpr size_t cWakeReplyLength = 7;

// The reply as the adapter's name: its bytes up to the first zero byte, at most count bytes
// (and never more than 7). The bytes are kept as they came (code page 1251 on the line).
std::string WakeReplyText(const uint8_t* reply, size_t count);

// The adapter type a name stands for; atUnknown for any name not in the table.
TAdapterType AdapterTypeOf(const std::string& replyText);

}  // namespace kv
