// The default receive handler: reads the adapter's and the device's replies and moves the run.
#include "app/engine/AdapterTypes.h"
#include "app/engine/FamilyRules.h"
#include "app/engine/ReplyBytes.h"
#include "app/engine/UpdateEngine.h"
#include "app/engine/UpdateGuards.h"
#include "platform/Cp1251.h"

#include <algorithm>

namespace kv {

namespace {

constexpr uint8_t cFamilyAlias = 0x17;   // reported by devices of family 0x16
constexpr uint8_t cFamilyAliased = 0x16;
constexpr uint16_t cSettleMs = 50;
// With cDrainPollMs this bounds the wait for the output queue to 150 * 10 = 1500 ms.
constexpr int cDrainPolls = 150;
constexpr uint32_t cDrainPollMs = 10;
// Empty polls in a row that end a read: about 4 * 50 = 200 ms of silence at 2400, 4 * 10 = 40 ms
// at 115200.
constexpr int cIdlePolls = 4;
constexpr uint32_t cPacketPauseMs = 300;

// Poll pause by line rate: 50 ms at 2400 down to 10 ms at 115200.
uint32_t PollMs(TBaudRate rate) {
    // An enum value of 4 gives 50 and 12 gives 10; above 14 the result would be negative and is
    // held at 0.
    const int ms = 70 - 5 * static_cast<int>(rate);
    return static_cast<uint32_t>(std::max(ms, 0));
}

// The bytes of the whole reply a state waits for; 0 where no reply is read.
size_t ExpectedReplyLength(TUpdateState state) {
    switch (state) {
        case usWake: return cWakeReplyLength;
        case usIdentify: return cIdentLength;
        case usBaudSwitch:
        case usDeviceType:
        case usWriteBlock:
        case usFinish:
        case usSignOff:
        case usReset: return 1;
        default: return 0;
    }
}

}  // namespace

void TUpdateEngine::WaitProcessing(uint16_t ms) { FPump.ProcessMessagesFor(ms); }

// Returns the bytes stored, fewer than wanted once the line stays silent for cIdlePolls polls. The
// output queue is drained first, because a reply cannot be expected while its command is still
// queued.
size_t TUpdateEngine::ReceiveBytes(std::span<uint8_t> buffer, size_t wanted) {
    wanted = std::min(wanted, buffer.size());
    for (int i = 0; i < cDrainPolls && FPort.OutQueCount() > 0; ++i) FPump.Sleep(cDrainPollMs);
    size_t stored = 0;
    int idle = 0;
    while (stored < wanted && idle < cIdlePolls) {
        const size_t asked = std::min<size_t>(FPort.InQueCount(), wanted - stored);
        if (asked == 0) {
            FPump.Sleep(PollMs(FPort.BaudRate()));
            ++idle;
            continue;
        }
        const int32_t got = FPort.Read(buffer.data() + stored, static_cast<int32_t>(asked), true);
        // A negative result counts as nothing read, so stored cannot shrink or pass wanted.
        const size_t taken = static_cast<size_t>(std::clamp<int32_t>(got, 0, static_cast<int32_t>(asked)));
        stored += taken;
        // Each byte that arrives restarts the silence count, so a slow but steady reply is read to
        // its end.
        idle = taken > 0 ? 0 : idle + 1;
    }
    return stored;
}

// A result of 0 means either silence or a received zero byte; the callers act only on the reply
// codes they know.
uint8_t TUpdateEngine::ReadOneByte() {
    uint8_t byte = 0;
    return ReceiveBytes({&byte, 1}, 1) == 1 ? byte : 0;
}

// Reads what the event announced, at most the buffer, into a cleared FRxBuf: nothing of an
// earlier reply is taken for this one.
size_t TUpdateEngine::ReadAll(int32_t count) {
    FRxBuf.fill(0);
    return ReceiveBytes(FRxBuf, static_cast<size_t>(std::max(count, 0)));
}

// The fast reply mode skips the settle wait only for a reply already whole, and during the
// framed write, whose protocol reads its acknowledgements itself.
bool TUpdateEngine::ReplyWhole(int32_t count) const {
    if (FFastReplies && FFramedWriting) return true;
    const size_t expected = ExpectedReplyLength(FState);
    return FFastReplies && expected > 0 && static_cast<size_t>(std::max(count, 0)) >= expected;
}

void TUpdateEngine::PortRxChar(int32_t count) {
    TDepthGuard depth(FHandlerDepth);
    const uint32_t stops = FStopsInHand;
    if (!ReplyWhole(count)) {
        TBusyGuard settling(FReplySettled);
        WaitProcessing(cSettleMs);
    }
    if (FStopDeferred) StopWithReplyInHand();
    if (FStopsInHand != stops) return;  // the reply went with the stop, here or in a nested call
    TBusyGuard busy(FReceiveIdle);
    switch (FState) {
        case usWake: OnWakeReply(count); break;
        case usBaudSwitch: OnBaudSwitchReply(); break;
        case usDeviceType: OnDeviceTypeReply(); break;
        case usIdentify: OnIdentifyReply(count); break;
        case usWriteBlock: OnBlockReply(); break;
        case usFinish:
            FTimeOut.Stop();
            ReadAll(count);
            Box(brUpdated);
            AbortRun();
            break;
        case usSignOff:
        case usReset: OnSignOffReply(count); break;
        default: break;  // the bytes stay queued
    }
}

// A stop that came while the reply settled acts with the reply in hand: after a block the
// device has taken the whole block and listens for the sign-off, and after a rate command the
// reply says at which rate the adapter now listens.
void TUpdateEngine::StopWithReplyInHand() {
    FStopDeferred = false;
    ++FStopsInHand;
    FTimeOut.Stop();
    if (FState == usBaudSwitch && ReadOneByte() == cAck) FRateAccepted = true;
    FPort.PurgeIn();
    if (FState == usWriteBlock) SendSignOffCommand();
    else SignOffOrReset();
}

void TUpdateEngine::OnWakeReply(int32_t count) {
    // A short reply stays queued with the time-out still running, and a later event brings the
    // larger count.
    if (count < static_cast<int32_t>(cWakeReplyLength)) return;
    std::array<uint8_t, cWakeReplyLength> reply{};
    const size_t got = ReceiveBytes(reply, reply.size());
    const std::string name = WakeReplyText(reply.data(), got);
    FAdapterType = AdapterTypeOf(name);
    FTimeOut.Stop();
    switch (FAdapterType) {
        case atRefused3:
        case atRefusedM:
            Box(brNotIdentified);
            FinishRun();
            break;
        case atDirect: SendIdentifyCommand(); break;
        case atFramed:
            // No SendCommand runs on this path, so the state is set by hand; FramedWriteGoesOn
            // later requires usIdentify.
            SetState(usIdentify);
            FramedIdentification();
            break;
        case atBaudSwitch:
        case atReopen:
            // At the chosen rate already, no switch is needed. Otherwise atReopen only reopens the
            // port from the timer, still in usWake, while atBaudSwitch first asks the adapter by
            // command.
            if (FPort.BaudRate() == FBaudIndex) SendDeviceTypeCommand();
            else if (FAdapterType == atReopen) FTimerForBaudRate->SetEnabled(true);
            else SendBaudCommand();
            break;
        default:
            Box(brUnknownAdapter, Cp1251ToUtf8(name));
            FinishRun();
            break;
    }
}

void TUpdateEngine::OnBaudSwitchReply() {
    const uint8_t reply = ReadOneByte();
    if (reply == cAck) {
        FTimeOut.Stop();
        FRateAccepted = true;
        FTimerForBaudRate->SetEnabled(true);
    } else if (reply == cNak) {
        FTimeOut.Stop();
        SendDeviceTypeCommand();
    }
}

void TUpdateEngine::OnDeviceTypeReply() {
    const uint8_t reply = ReadOneByte();
    if (reply == cAck) {
        FTimeOut.Stop();
        SendIdentifyCommand();
    } else if (reply == cNak) {
        FTimeOut.Stop();
        Box(brTypeNotSet);
        AbortRun();
    }
}

void TUpdateEngine::OnIdentifyReply(int32_t count) {
    if (count < static_cast<int32_t>(cIdentLength)) return;
    FTimeOut.Stop();
    ReadAll(count);
    std::copy_n(FRxBuf.begin(), cIdentLength, FIdent.begin());
    // Replaced before the checks below, so 0x17 in byte 3 is treated as 0x16 from here on.
    if (FIdent[3] == cFamilyAlias) FIdent[3] = cFamilyAliased;
    // On a direct adapter a zero in byte 3 leads to the framed identification instead of the
    // format check.
    if (FAdapterType == atDirect && FIdent[3] == 0) {
        FramedIdentification();
    } else if (FormatFitsProtocol()) {
        ShowDeviceVersion();
        ShowUpdateDecision(false);
    } else {
        RefuseFileFormat();
    }
}

void TUpdateEngine::OnBlockReply() {
    const uint8_t reply = ReadOneByte();
    if (reply == cAck) {
        FTimeOut.Stop();
        // Counts acknowledged blocks: with FBlockCount 3, the replies that make it 1 and 2 send
        // another block, and the one that makes it 3 ends the write.
        ++FBlockNo;
        ReportProgress(FBlockNo);
        if (FBlockNo < FBlockCount) {
            SendNextBlock();
        } else if (EndsWithoutFinishCommand(FFamily)) {
            FPump.Sleep(cPacketPauseMs);  // the device stores the last packet meanwhile
            Box(brUpdated);
            FinishRun();
        } else {
            SendFinishCommand();
        }
    } else if (reply == cNak || reply == cWriteError) {
        FTimeOut.Stop();
        Box(reply == cNak ? brChecksum : brWriteError);
        AbortRun();
    }
}

// The sign-off's reply asks for the reset; any reply to the reset ends the run.
void TUpdateEngine::OnSignOffReply(int32_t count) {
    ReadAll(count);
    if (FState == usReset) {
        // Bytes still queued after the reset's reply are dropped before the wind-up is scheduled.
        FPort.PurgeIn();
        FinishRun();
    } else if (FRxBuf[0] == cNak || FRxBuf[0] == cAck) {
        // The time-out needs no stop here: SendCommand starts it afresh for the reset, and
        // FinishRun stops it on the other paths.
        SendResetCommand();
    } else {
        FinishRun();
    }
}

}  // namespace kv
