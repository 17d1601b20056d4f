#pragma once
// TDeviceModel: a simulated adapter and device, free of any transport.
//
// Host bytes go in, together with the time they reached the device and the line rate they were
// sent at; reply chunks come out, each with its own delay and rate. The same model runs behind
// the in-process port (TSimPort, virtual time) and behind the pseudo-terminal of kalvera-devsim
// (real time); the transport adds the line time of every byte.
//
// What it plays (see TSimScenario):
// - the adapter: answers the wake 0x55 with its 7-byte name; switches its rate on the commands
//   0x50..0x54 (2400, 4800, 9600, 19200, 38400), listening at the new rate only after its 0x06
//   went out; "Varkon3" takes the rate of the first byte after the wake instead; acknowledges the
//   device-type commands 0x61 / 0x63 with 0x06;
// - the byte-command device: 0x88 0x80 -> 8-byte identification; 258-byte frames (block number
//   + 0x4000 big-endian, 256 data bytes) acknowledged with 0x06; 0x57 (end-of-write, sign-off,
//   reset) answered with 0x06 each;
// - the block-packet families 31, 40, 62: packets 0x40, len, address, data, CRC (LE), checked
//   and acknowledged 0x06 (0x15 on a CRC mismatch);
// - the direct families 17, 53 (one announcement 0x01) and 48 (two), each answered by the host's
//   0x02; then the 8-byte (9-byte for 48) identification; 260-byte frames with CRC-16/UMTS
//   (0x15 on a mismatch); the host's end mark 0xFF (17, 48) or 0xAA 0xAA (53);
// - the framed device (behind "VarkonB", or "Varkon+" with family byte 0): identify (19-byte
//   identity) and write-block (status frame) requests.
// Bytes sent at a rate other than the one the device listens at are lost; so are the replies
// the transport delivers at a rate other than the host's (the transport decides that).
//
// A session ends when the host closes the port after it signed off (a 0x57), after blocks were
// written, or after an end mark; the adapter then listens at its first rate again. Sessions()
// counts the ended sessions that wrote blocks ("updates").
//
// Threading: one thread; the transports call it from theirs.

#include "tools/devsim/sim/SimFaults.h"
#include "tools/devsim/sim/SimImage.h"
#include "tools/devsim/sim/SimScenario.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

// One part of a reply. DelayMs counts from the moment the request had fully arrived (first
// chunk) or the previous chunk had gone out (later chunks).
struct TSimChunk {
    uint32_t DelayMs = 0;
    std::vector<uint8_t> Bytes;
    TBaudRate Rate = cbr2400;
};

// What the host sent, as the device received it.
struct TSimHostBytes {
    uint64_t AtMs = 0;
    TBaudRate Rate = cbr2400;
    bool Heard = true;  // false: sent at the wrong rate, lost
    std::vector<uint8_t> Bytes;
};

class TDeviceModel {
public:
    explicit TDeviceModel(TSimScenario scenario);

    // Host bytes that reached the device at nowMs, sent at rate.
    std::vector<TSimChunk> Receive(uint64_t nowMs, const uint8_t* bytes, size_t count,
                                   TBaudRate rate);
    // The host opened the port (a direct device announces itself).
    std::vector<TSimChunk> HostOpened(uint64_t nowMs);
    // The host closed the port.
    void HostClosed(uint64_t nowMs);

    const TSimScenario& Scenario() const { return FScenario; }
    TBaudRate ListenRate() const { return FListenRate; }
    bool Vanished() const { return FShaper.Vanished(); }
    // The image of the current (or last) session that wrote blocks.
    const TSimImage& Image() const { return FImage; }
    size_t Sessions() const { return FSessions; }
    // Every 0x57 (end-of-write, sign-off, reset) the device answered.
    size_t SignOffs() const { return FSignOffs; }
    size_t Steps() const { return FShaper.Steps(); }
    const std::vector<TSimHostBytes>& HostLog() const { return FHostLog; }
    // Every byte the device heard, in order.
    std::vector<uint8_t> HeardBytes() const;

private:
    enum TStage : uint8_t {
        ssWake,       // adapter waits for 0x55
        ssAdapter,    // adapter answered; rate, device-type, identification commands
        ssDevice,     // identified: blocks and commands
        ssClosedIdle, // direct device waits for the host to open the port
        ssAnnounced,  // direct device announced itself, waits for 0x02
        ssAnnounced2, // second announcement (family 48)
        ssDirect,     // direct device identified: 260-byte frames and the end mark
    };

    // Takes one message off FPending; returns false when more bytes are needed.
    bool ConsumeOne();
    bool ConsumeAdapter();
    bool ConsumeDevice();
    bool ConsumeDirect();
    bool ConsumeAnnounced();
    bool ConsumeFrame258();
    bool ConsumePacket();
    bool ConsumeFrame260();
    bool ConsumeFramed();
    bool ConsumeIdentRequest();
    void AnswerWake();
    void AnswerRateCommand(uint8_t command);
    void AnswerSignOff();
    void AnswerBlock(uint32_t blockNo, uint32_t address, const uint8_t* data, size_t count,
                     bool crcGood);
    void AnswerFramedBlock(uint32_t address, const uint8_t* data, size_t count);
    void Reply(std::vector<uint8_t> bytes);
    void Reply(std::vector<uint8_t> bytes, uint32_t delayMs);
    void Drop(size_t count);
    void EndSession();
    std::vector<uint8_t> Identification() const;
    std::vector<uint8_t> IdentityFrame() const;

    TSimScenario FScenario;
    TSimShaper FShaper;
    TStage FStage;
    TBaudRate FListenRate;
    bool FAutobaud = false;
    bool FSignedOff = false;
    size_t FSignOffsAfterBlocks = 0;
    size_t FBlocksThisSession = 0;
    uint32_t FNextBlock = 0;
    size_t FSessions = 0;
    size_t FSignOffs = 0;
    uint64_t FLastByteMs = 0;
    std::vector<uint8_t> FPending;
    std::vector<TSimChunk> FOut;
    TSimImage FImage;
    std::vector<TSimHostBytes> FHostLog;
};

}  // namespace kv
