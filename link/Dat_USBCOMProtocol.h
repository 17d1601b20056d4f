#pragma once
// The framed packet protocol: request/reply frames with a 16-bit CRC, used to identify devices
// behind two adapter types and to write one device family block by block.
//
// Frame: 0x46, total length (16-bit LE, mark and CRC included), route count n, n route addresses
// (16-bit BE each), command, data, Crc16 of everything before it (LE). Replies share the mark,
// the length field and the trailing CRC: a 19-byte identity reply or a 7-byte status frame.
//
// A TClassProt2Block works on a port that is open at the device's rate; it is made for one
// transaction or one series of block writes. It uses only PurgeIn, PurgeOut, Write (RxThreshold
// 1), InQueCount, OutQueCount and Read (processing messages). Every wait processes messages
// through the pump (never spinning), so port callbacks, timers and clicks may run nested inside a
// transaction; a callback that reads from the port takes bytes from the same input queue.
// Nothing throws: outcomes are result codes, 0 meaning success. Replies of any length are read
// into buffers of the size asked for; nothing is read or written out of bounds.
//
// Threading: UI thread only, like the port and the pump.

#include "link/SerialPort.h"
#include "platform/MessagePump.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// Result codes of Identify and WriteBlock.
enum TProt2Result : int32_t {
    prOk = 0,
    prNoReply = 1,       // Identify: not a byte came back
    prBadReply = 2,      // malformed or unexpected reply, or a refused block
    prBadCrc = 3,        // the reply's CRC does not match
    prStatusCode2 = 4,   // status class 1 with code 2 (Identify stops at once)
    prStatusCode3 = 5,   // ... code 3
    prStatusCode4 = 6,   // ... code 4
    prStatusCode1 = 7,   // ... code 1
};

constexpr uint8_t cFrameMark = 0x46;
constexpr uint8_t cCmdIdentify = 9;
constexpr uint8_t cCmdWriteBlock = 0x0D;
constexpr size_t cIdentityReplySize = 19;
constexpr size_t cStatusFrameSize = 7;
constexpr size_t cMaxRouteAddresses = 255;
constexpr size_t cMaxFrameSize = 0xFFFF;
// Bytes of a write-block frame besides the data: mark, length, route count, command, data
// length, address, CRC.
constexpr size_t cWriteBlockOverhead = 13;

// The identification record an identity reply fills (the main window copies it).
struct TrecDeviceID {
    uint8_t DevType = 0;
    uint8_t DevSubType = 0;
    std::string IdText;        // type, subtype, group (2 digits each), number (4 digits)
    std::string IdGroup3Text;  // group, 2 digits
    uint8_t InfoA = 0;
    uint8_t InfoB = 0;
    std::string AuxVersion;    // "07.05"
    std::string ProgVersion;   // "2.09.01"
    uint8_t InfoC = 0;
};

// Fills a record from a 19-byte identity reply (identification number clamped to 9999, group to
// 99 before any text is formatted). The reply's mark, length and CRC are the caller's to check.
TrecDeviceID DecodeIdentity(const std::array<uint8_t, cIdentityReplySize>& reply);

// The 7-byte status frame of a class and code, with its CRC (what a device answers).
std::vector<uint8_t> BuildStatusFrame(uint8_t statusClass, uint8_t code);

class TClassProt2Block {
public:
    TClassProt2Block(TSerialPort& port, TMessagePump& pump);

    // Builds FRequest. A route longer than 255 addresses is cut to 255 (the count is one byte).
    // Returns false and leaves FRequest empty when the frame would exceed 65535 bytes.
    bool BuildFrame(const std::vector<uint16_t>& route, const std::vector<uint8_t>& data,
                    uint8_t cmd);

    // Identifies the device at Address (0: no route). Up to three attempts; see TProt2Result.
    int32_t Identify(TrecDeviceID& deviceID, uint16_t address);

    // Judges a reply that is shorter than an identity reply. Sets result; returns true when the
    // caller should try again. No CRC check.
    static bool CheckStatusReply(const std::vector<uint8_t>& reply, int32_t& result);

    // Writes one block at Address; waits up to waitMs for the acknowledgement to start before
    // collecting it. Up to three attempts. Data whose frame would exceed 65535 bytes is refused
    // with prBadReply without sending anything.
    int32_t WriteBlock(uint32_t address, const std::vector<uint8_t>& data, uint16_t waitMs);

    // Waits for the output to drain, then collects up to count bytes into buffer until count
    // bytes came or one second passed without data. Returns the number received (0..count).
    uint32_t CollectReply(uint8_t* buffer, uint32_t count);

    // Waits ms milliseconds while processing messages.
    void DelayMs(uint16_t ms);

    // Off (the default): the waits poll in the classic steps (pre-wait 10 ms, drain and collect
    // 50 ms). On (the engine's fast reply mode): each wait ends as soon as the line has done
    // what it waits for (the acknowledgement's seventh byte is in, the output has drained). While
    // the request is still crossing the line (its line time at the port's rate since Write) the
    // waits only process messages; after that they wake on the port's own events (bytes
    // received, output drained) and look again at least every 10 ms, processing messages in
    // between. The bounds stay as time-outs on the pump's clock: the pre-wait's WaitMs, 500 ms in
    // which the output did not shrink (ten drain steps), one second without data; so do the
    // attempts, their purges and the pause after a bad CRC.
    void SetLineDriven(bool on) { FLineDriven = on; }

    const std::vector<uint8_t>& Request() const { return FRequest; }
    const std::vector<uint8_t>& Reply() const { return FReply; }

private:
    void SendRequest();
    // Collects a reply of at most count bytes into FReply, cut to what arrived.
    size_t CollectInto(size_t count);
    void DrainOutput();
    void PreWait(uint16_t waitMs);
    void DrainOutputByLine();
    void PreWaitByLine(uint16_t waitMs);
    uint32_t CollectByLine(uint8_t* buffer, uint32_t count);
    // Reads at most wanted bytes into buffer; what a callback took first does not count.
    uint32_t ReadWaiting(uint8_t* buffer, uint32_t wanted);
    // The line time of bytes at the port's rate, in whole ms.
    uint32_t LineMs(uint32_t bytes) const;
    // Waits at most limitMs for the line to have done more (see SetLineDriven).
    void AwaitLine(uint32_t limitMs);
    uint32_t SinceMs(uint32_t tick);
    int32_t JudgeIdentity(TrecDeviceID& deviceID);
    int32_t JudgeAcknowledgement();

    TSerialPort& FPort;
    TMessagePump& FPump;
    std::vector<uint8_t> FRequest;
    std::vector<uint8_t> FReply;
    bool FLineDriven = false;
    uint32_t FRequestCrossedAt = 0;  // pump tick
};

}  // namespace kv
