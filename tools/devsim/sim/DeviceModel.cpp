/*
 * Plays the device end of the line as a state machine. Receive appends the bytes it hears to
 * FPending and calls ConsumeOne until that is empty or a message is incomplete; FStage picks the
 * parser, and parsers move FStage on. Answers go through Reply, where FShaper may alter or swallow
 * them, and gather in FOut, which Receive and HostOpened hand back. EndSession returns the model
 * to its first stage and rate.
 */
#include "tools/devsim/sim/DeviceModel.h"

#include "link/Dat_USBCOMProtocol.h"

#include <algorithm>
#include <array>

namespace kv {

namespace {

constexpr uint8_t cWake = 0x55;
constexpr uint8_t cAck = 0x06;
constexpr uint8_t cSignOff = 0x57;
constexpr uint8_t cIdentRequest = 0x88;
constexpr uint8_t cIdentRequest2 = 0x80;
constexpr uint8_t cAnnounce = 0x01;
constexpr uint8_t cAnnounceAnswer = 0x02;
constexpr size_t cAdapterNameSize = 7;
// The rate commands 0x50..0x54, in order.
constexpr std::array<TBaudRate, 5> cRateOfCommand = {cbr2400, cbr4800, cbr9600, cbr19200,
                                                     cbr38400};

}  // namespace

// The members initialised after FScenario read it, not the parameter, which has been moved from by
// then. This relies on FScenario being declared first in the class.
TDeviceModel::TDeviceModel(TSimScenario scenario)
    : FScenario(std::move(scenario)),
      FShaper(FScenario.Faults),
      FStage(FScenario.Direct() ? ssClosedIdle : ssWake),
      FListenRate(FScenario.StartRate()) {}

std::vector<TSimChunk> TDeviceModel::Receive(uint64_t nowMs, const uint8_t* bytes, size_t count,
                                             TBaudRate rate) {
    const bool heard = FAutobaud || rate == FListenRate;
    FHostLog.push_back({nowMs, rate, heard, {bytes, bytes + count}});
    FOut.clear();
    // Lost bytes are logged above but touch neither FPending nor FLastByteMs. An empty write also
    // stops here, so it cannot use up the pending autobaud.
    if (!heard || count == 0) return {};
    if (FAutobaud) {
        FListenRate = rate;
        FAutobaud = false;
    }
    // A pause longer than MessageGapMs abandons a half-received message, so its leftover bytes
    // cannot be taken for the start of the next one.
    if (!FPending.empty() && nowMs - FLastByteMs > FScenario.MessageGapMs) FPending.clear();
    FLastByteMs = nowMs;
    FPending.insert(FPending.end(), bytes, bytes + count);
    while (!FPending.empty() && ConsumeOne()) {
    }
    return std::move(FOut);
}

std::vector<TSimChunk> TDeviceModel::HostOpened(uint64_t) {
    FOut.clear();
    if (FStage == ssClosedIdle) {
        FStage = ssAnnounced;
        Reply({cAnnounce}, FScenario.AnnounceDelayMs);
    }
    return std::move(FOut);
}

// A close while the adapter waits for the host to come back at another rate belongs to the
// session; any other close ends it.
void TDeviceModel::HostClosed(uint64_t) {
    if (FStage == ssAdapter && !FSignedOff) return;
    EndSession();
}

void TDeviceModel::EndSession() {
    // A close after the third sign-off gets here a second time, but FBlocksThisSession is 0 by
    // then, so the update is not counted twice. FImage is left alone and stays readable after the
    // session.
    if (FBlocksThisSession > 0) ++FSessions;
    FBlocksThisSession = 0;
    FSignOffsAfterBlocks = 0;
    FNextBlock = 0;
    FSignedOff = false;
    FAutobaud = false;
    FPending.clear();
    FStage = FScenario.Direct() ? ssClosedIdle : ssWake;
    FListenRate = FScenario.StartRate();
}

std::vector<uint8_t> TDeviceModel::HeardBytes() const {
    std::vector<uint8_t> bytes;
    for (const TSimHostBytes& part : FHostLog)
        if (part.Heard) bytes.insert(bytes.end(), part.Bytes.begin(), part.Bytes.end());
    return bytes;
}

void TDeviceModel::Reply(std::vector<uint8_t> bytes) {
    Reply(std::move(bytes), FScenario.ReplyDelayMs);
}

void TDeviceModel::Reply(std::vector<uint8_t> bytes, uint32_t delayMs) {
    // Each call uses up one fault step, even if no chunk comes back. The chunks carry the
    // FListenRate of this moment, so callers that change the rate must reply first.
    std::vector<TSimChunk> chunks = FShaper.Shape(std::move(bytes), delayMs, FListenRate);
    FOut.insert(FOut.end(), chunks.begin(), chunks.end());
}

void TDeviceModel::Drop(size_t count) {
    FPending.erase(FPending.begin(), FPending.begin() + static_cast<std::ptrdiff_t>(count));
}

bool TDeviceModel::ConsumeOne() {
    switch (FStage) {
        case ssWake:
            if (FPending.front() == cWake) AnswerWake();
            Drop(1);
            return true;
        case ssAdapter: return ConsumeAdapter();
        case ssDevice: return ConsumeDevice();
        case ssAnnounced:
        case ssAnnounced2: return ConsumeAnnounced();
        case ssDirect: return ConsumeDirect();
        case ssClosedIdle: break;
    }
    // A direct device whose session ended by an end mark discards input here until HostOpened
    // announces it again.
    Drop(1);
    return true;
}

void TDeviceModel::AnswerWake() {
    const std::string& name = FScenario.Adapter;
    if (name.empty()) return;
    // Names shorter than 7 characters are padded with zero bytes, longer ones are cut. With a name
    // not listed below the reply still goes out, but FStage stays as it is.
    std::vector<uint8_t> reply(cAdapterNameSize, 0);
    std::copy_n(name.begin(), std::min(name.size(), cAdapterNameSize), reply.begin());
    Reply(reply);
    FSignedOff = false;
    const bool goesOn = name == "Varkon2" || name == "Varkon3" || name == "Varkon+" ||
                        name == "VarkonB";
    if (!goesOn) return;
    FStage = ssAdapter;
    FAutobaud = name == "Varkon3";
}

void TDeviceModel::AnswerRateCommand(uint8_t command) {
    // The acknowledgement must go out before the switch, or it would be stamped with the new rate.
    // Command 0x52 gives index 2, 9600 baud; the caller has checked the range 0x50..0x54.
    Reply({cAck});
    FListenRate = cRateOfCommand[command - 0x50];
}

void TDeviceModel::AnswerSignOff() {
    // Replies before EndSession can reset FListenRate, so the acknowledgement leaves at the
    // session's rate. Sign-offs before the first block do not advance FSignOffsAfterBlocks,
    // because the && below stops at the block count.
    Reply({cAck});
    ++FSignOffs;
    FSignedOff = true;
    // End-of-write, sign-off and reset: the third one after the blocks ends the update.
    if (FBlocksThisSession > 0 && ++FSignOffsAfterBlocks == 3) EndSession();
}

bool TDeviceModel::ConsumeAdapter() {
    const uint8_t command = FPending.front();
    if (command == cIdentRequest) return ConsumeIdentRequest();
    if (command == cFrameMark && FScenario.SpeaksFramed()) return ConsumeFramed();
    Drop(1);
    if (command == cWake) AnswerWake();
    else if (command >= 0x50 && command <= 0x54) AnswerRateCommand(command);
    else if (command == 0x61 || command == 0x63) Reply({cAck});
    else if (command == cSignOff) AnswerSignOff();
    return true;
}

bool TDeviceModel::ConsumeIdentRequest() {
    if (FPending.size() < 2) return false;
    // Drops just the first byte, so that the second can start a request itself: 0x88 0x88 0x80 is
    // still recognised.
    if (FPending[1] != cIdentRequest2) {
        Drop(1);
        return true;
    }
    Drop(2);
    Reply(Identification());
    FStage = ssDevice;
    return true;
}

std::vector<uint8_t> TDeviceModel::Identification() const {
    const uint8_t major = FScenario.VersionMajor;
    const uint8_t minor = FScenario.VersionMinor;
    std::vector<uint8_t> ident = {0, 0, 0, FScenario.IdentFamily(), major, minor, 0, 0};
    // The CNC family sends a ninth byte and carries its version in bytes 8 and 7.
    if (FScenario.Family == 48) {
        // Indexes count from 0 here. Version 3.12 gives 3, 12 at indexes 4 and 5 as for other
        // families, and 12, 3 at 7 and 8.
        ident[7] = minor;
        ident.push_back(major);
    }
    return ident;
}

bool TDeviceModel::ConsumeDevice() {
    const uint8_t first = FPending.front();
    const bool packets = IsBlockPacketFamily(FScenario.Family);
    // A frame of block 0x17xx begins with 0x57 too; the block number expected next decides.
    const bool frameMayStartWithW = !packets && ((FNextBlock >> 8) + 0x40) == cSignOff;
    if (first == cFrameMark && FScenario.SpeaksFramed()) return ConsumeFramed();
    if (first == cSignOff && !frameMayStartWithW) {
        // Dropped first because AnswerSignOff may end the session and empty FPending; a Drop after
        // that would erase past its end.
        Drop(1);
        AnswerSignOff();
        return true;
    }
    if (first == cIdentRequest) return ConsumeIdentRequest();
    if (packets && first == 0x40) return ConsumePacket();
    if (!packets && first >= 0x40 && first <= 0x7F) return ConsumeFrame258();
    Drop(1);
    return true;
}

bool TDeviceModel::ConsumeAnnounced() {
    const uint8_t byte = FPending.front();
    Drop(1);
    if (byte != cAnnounceAnswer) return true;
    // Family 48 needs two 0x02 answers: the first brings the second announcement, the next one the
    // identification. Other families are identified at the first.
    if (FStage == ssAnnounced && FScenario.Family == 48) {
        FStage = ssAnnounced2;
        Reply({cAnnounce});
    } else {
        FStage = ssDirect;
        Reply(Identification());
    }
    return true;
}

bool TDeviceModel::ConsumeDirect() {
    const uint8_t first = FPending.front();
    // A frame may begin with the same byte as an end mark, so the expected block number decides.
    // With FNextBlock at 0xFF00, 0xFF is read as a frame; at 0x0100 it ends the session.
    const bool expectsHighByte = (FNextBlock >> 8) == first;
    if (FScenario.Family == 53 && first == 0xAA && !expectsHighByte) {
        if (FPending.size() < 2) return false;
        if (FPending[1] == 0xAA) {
            // No Drop is needed: EndSession empties FPending, along with whatever followed the
            // mark. The host gets no reply to it.
            EndSession();
            return true;
        }
    }
    if (FScenario.Family != 53 && first == 0xFF && !expectsHighByte) {
        EndSession();
        return true;
    }
    return ConsumeFrame260();
}

}  // namespace kv
