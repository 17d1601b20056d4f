// The block formats a simulated device takes: 258- and 260-byte frames, block packets and
// framed write requests; the framed identity reply.
#include "tools/devsim/sim/DeviceModel.h"

#include "link/Crc16.h"
#include "link/Dat_USBCOMProtocol.h"

namespace kv {

namespace {

constexpr uint8_t cAck = 0x06;
constexpr uint8_t cRefuse = 0x15;
constexpr size_t cFrame258 = 258;
constexpr size_t cFrame260 = 260;
constexpr size_t cPacketHead = 7;   // 0x40, len, address
constexpr size_t cPacketExtra = 9;  // head and CRC
constexpr size_t cFrameBlock = 256;

// Low byte first: 34 12 reads as 0x1234. The caller must have checked that both bytes are there.
uint32_t Le16(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | (bytes[at + 1] << 8);
}

// The halves are unsigned, so an upper half of 0x8000 or more shifts without touching a sign bit.
uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
    return Le16(bytes, at) | (Le16(bytes, at + 2) << 16);
}

void AppendLe16(std::vector<uint8_t>& bytes, uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

}  // namespace

// Common end of the two fixed frames and the block packet. A bad CRC is refused before the
// scenario's own refusal is asked for, and neither changes the image or the session's block count.
// The first block accepted in a session clears the old image, so a session without one leaves it
// as it was.
void TDeviceModel::AnswerBlock(uint32_t blockNo, uint32_t address, const uint8_t* data,
                               size_t count, bool crcGood) {
    if (!crcGood) return Reply({cRefuse});
    if (const std::optional<uint8_t> refusal = FShaper.RefusalFor(blockNo))
        return Reply({*refusal});
    if (FBlocksThisSession++ == 0) FImage.Clear();
    FImage.Store(address, data, count);
    FNextBlock = blockNo + 1;
    Reply({cAck});
}

// False means the frame is still incomplete and nothing was taken. The number's high byte is sent
// with 0x40 added: 41 02 is block 258, stored at 258 * 256 = 66048. This frame has no CRC, hence
// the constant true.
bool TDeviceModel::ConsumeFrame258() {
    if (FPending.size() < cFrame258) return false;
    const uint32_t blockNo = ((FPending[0] - 0x40u) << 8) | FPending[1];
    AnswerBlock(blockNo, blockNo * cFrameBlock, FPending.data() + 2, cFrameBlock, true);
    // Only after the answer, because the data pointer handed over points into FPending.
    Drop(cFrame258);
    return true;
}

bool TDeviceModel::ConsumeFrame260() {
    if (FPending.size() < cFrame260) return false;
    const uint32_t blockNo = (FPending[0] << 8) | FPending[1];
    // High byte first here, unlike the packet's CRC, and computed over the number and the data.
    const uint16_t crc = static_cast<uint16_t>((FPending[258] << 8) | FPending[259]);
    const bool crcGood = Crc16Umts(FPending.data(), 0, cFrame258) == crc;
    AnswerBlock(blockNo, blockNo * cFrameBlock, FPending.data() + 2, cFrameBlock, crcGood);
    Drop(cFrame260);
    return true;
}

bool TDeviceModel::ConsumePacket() {
    if (FPending.size() < 3) return false;
    // Counts the data alone: 256 bytes make a packet of 265, with the CRC at 263.
    const size_t length = Le16(FPending, 1);
    const size_t total = length + cPacketExtra;
    if (FPending.size() < total) return false;
    const size_t crcAt = cPacketHead + length;
    const bool crcGood = Crc16(FPending.data(), 0, crcAt) == Le16(FPending, crcAt);
    const uint32_t address = Le32(FPending, 3);
    AnswerBlock(address / FScenario.BlockSize(), address, FPending.data() + cPacketHead, length,
                crcGood);
    Drop(total);
    return true;
}

// A frame whose CRC does not match is ignored, as line noise would be; so is a command the
// device does not know.
bool TDeviceModel::ConsumeFramed() {
    if (FPending.size() < 3) return false;
    const size_t length = Le16(FPending, 1);
    // Too short to be a frame, so the length cannot be trusted for skipping; one byte goes and the
    // next try starts at the one after it.
    if (length < cStatusFrameSize) {
        Drop(1);
        return true;
    }
    if (FPending.size() < length) return false;
    const size_t routeCount = FPending[3];
    // The route takes two bytes an entry, so two entries put the command at 8.
    const size_t commandAt = 4 + 2 * routeCount;
    const bool crcGood = Crc16(FPending.data(), 0, length - 2) == Le16(FPending, length - 2);
    // A route count too large for the frame would put the command in the CRC or beyond; this check
    // also keeps dataSize from wrapping below zero.
    if (crcGood && commandAt < length - 2) {
        const uint8_t command = FPending[commandAt];
        const size_t dataAt = commandAt + 1;
        // The write request holds a 2-byte count, a 4-byte address and the data. A 256-byte block
        // without a route has length 269 and dataSize 262, and its count must be 256.
        const size_t dataSize = length - 2 - dataAt;
        if (command == cCmdIdentify) {
            Reply(IdentityFrame());
            FStage = ssDevice;
        } else if (command == cCmdWriteBlock && dataSize >= 6 &&
                   Le16(FPending, dataAt) == dataSize - 6) {
            AnswerFramedBlock(Le32(FPending, dataAt + 2), FPending.data() + dataAt + 6,
                              dataSize - 6);
        }
    }
    Drop(length);
    return true;
}

// The CRC was checked by the caller. A refusal goes out as a status frame, without the byte
// RefusalFor gives.
void TDeviceModel::AnswerFramedBlock(uint32_t address, const uint8_t* data, size_t count) {
    if (FShaper.RefusalFor(address / cFrameBlock)) return Reply(BuildStatusFrame(1, 1));
    if (FBlocksThisSession++ == 0) FImage.Clear();
    FImage.Store(address, data, count);
    FNextBlock = address / cFrameBlock + 1;
    Reply(BuildStatusFrame(0, 0));
}

std::vector<uint8_t> TDeviceModel::IdentityFrame() const {
    const TSimScenario& s = FScenario;
    std::vector<uint8_t> frame = {cFrameMark, static_cast<uint8_t>(cIdentityReplySize), 0, 0,
                                  s.DevClass, s.DevModel};
    AppendLe16(frame, s.IdNumber);
    frame.insert(frame.end(), {s.IdGroup, 0, 0, 1, 0, s.ProgVersion[0], s.ProgVersion[1],
                               s.ProgVersion[2], 0});
    // Covers all 17 bytes before it. The size written at the start must match the finished 19
    // bytes, so a new field changes cIdentityReplySize too.
    AppendLe16(frame, Crc16(frame.data(), 0, frame.size()));
    return frame;
}

}  // namespace kv
