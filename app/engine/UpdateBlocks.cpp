// Sending block FBlockNo in the shape its family takes: 258-byte frame, 260-byte frame with
// CRC, block packet, or (kind 6 behind the framed adapter) the whole image framed.
#include "app/engine/AdapterTypes.h"
#include "app/engine/Block4.h"
#include "app/engine/BlockFrame.h"
#include "app/engine/FamilyRules.h"
#include "app/engine/FirmwareFile.h"
#include "app/engine/UpdateEngine.h"

#include <algorithm>

namespace kv {

namespace {

constexpr uint32_t cFrameAckMs = 2500;
constexpr uint32_t cPacketAckMs = 4500;
constexpr uint8_t cFramedFamily = 6;
constexpr uint32_t cGapBits = 2 * 11;  // two characters of start, eight data, parity, stop

}  // namespace

bool TUpdateEngine::IsFramedWrite() const {
    return FAdapterType == atFramed && FFamily == cFramedFamily;
}

// The image bytes the first blocks carry: whole blocks, except that the last packet (and the
// last block of the framed write) carries the rest of the image.
uint64_t TUpdateEngine::BytesInBlocks(uint32_t blocks) const {
    const uint64_t size = FImage.size();
    const bool restInLast = FamilyRules(FFamily).Shape == bsPacket || IsFramedWrite();
    if (blocks >= FBlockCount && restInLast) return size;
    return std::min<uint64_t>(size, uint64_t{blocks} * BlockSizeOf(FFamily));
}

void TUpdateEngine::SendNextBlock() {
    if (IsFramedWrite()) {
        WriteFramedAndReport();
        return;
    }
    if (FBlockNo > 0) KeepReplyGap();
    switch (FamilyRules(FFamily).Shape) {
        case bsPacket: SendBlockPacket(); break;
        case bsFrameCrc: SendBlockFrame(true); break;
        case bsFrame: SendBlockFrame(false); break;
    }
}

// The fast reply mode reads an adapter's acknowledgement at once; its settle wait always left a
// gap before the next frame, and a half-duplex adapter may need one to turn its line round.
void TUpdateEngine::KeepReplyGap() {
    if (!FFastReplies || FamilyRules(FFamily).Handler != rhDefault) return;
    const uint32_t bits = BaudRateBits(FPort.BaudRate());
    FPump.Sleep(bits == 0 ? 1 : (cGapBits * 1000 + bits - 1) / bits);
}

// The last block carries what is left of the image; the arithmetic is that of the 16-bit
// length field.
uint16_t TUpdateEngine::LastBlockLength(size_t blockSize) const {
    const size_t before = (size_t{FBlockCount} - 1) * blockSize;
    return static_cast<uint16_t>(FImage.size() - before);
}

void TUpdateEngine::SendBlockPacket() {
    const size_t blockSize = BlockSizeOf(FFamily);
    const bool last = FBlockNo + 1 >= FBlockCount;
    const uint16_t length = last ? LastBlockLength(blockSize) : static_cast<uint16_t>(blockSize);
    const auto address = static_cast<uint32_t>(FBlockNo * blockSize);
    const TBlock4 packet = MakeBlockPacket(FImage, address, length);
    SetState(usWriteBlock);
    FTimeOut.Start(cPacketAckMs);
    FPort.Write(packet.Bytes(), static_cast<int32_t>(packet.Size()), 1);
}

void TUpdateEngine::SendBlockFrame(bool withCrc) {
    const size_t length = FillBlockFrame(FFrame, FImage, FBlockNo, withCrc);
    SetState(usWriteBlock);
    FTimeOut.Start(cFrameAckMs);
    FPort.Write(FFrame.data(), static_cast<int32_t>(length), 1);
}

}  // namespace kv
