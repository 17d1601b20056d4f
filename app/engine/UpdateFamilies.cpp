// The directly attached families (KD 17, CSM 53, CNC 48), which announce themselves with 0x01
// and talk without an adapter, and the kind-6 framed write.
#include "app/engine/BlockFrame.h"
#include "app/engine/FamilyRules.h"
#include "app/engine/ReplyBytes.h"
#include "app/engine/UpdateEngine.h"
#include "app/engine/UpdateGuards.h"

#include <algorithm>

namespace kv {

namespace {

constexpr uint8_t cAnnouncement = 0x01;
constexpr uint8_t cAnnouncementAnswer = 0x02;
constexpr uint32_t cIdentifyMs = 1000;
constexpr uint8_t cKDEnd = 0xFF;
constexpr uint8_t cCSMEnd = 0xAA;
constexpr uint32_t cCSMPauseMs = 500;
constexpr size_t cCNCIdentLength = 9;
constexpr uint16_t cFramedWaitMs = 500;

}  // namespace

void TUpdateEngine::PortRxCharKD(int32_t count) { DirectReply(count); }
void TUpdateEngine::PortRxCharCSM(int32_t count) { DirectReply(count); }
void TUpdateEngine::PortRxCharCNC(int32_t count) { DirectReply(count); }

// The three handlers differ only where FamilyRules(FFamily).Handler says so; unlike the default
// handler they neither settle for 50 ms nor mark themselves busy.
void TUpdateEngine::DirectReply(int32_t count) {
    TDepthGuard depth(FHandlerDepth);
    if (WindUpPending()) {
        ReadAll(count);  // the run has ended (Cancel, Stop): no answer and no block follows
        return;
    }
    const bool cnc = FamilyRules(FFamily).Handler == rhCNC;
    switch (FState) {
        case usWake: AnswerAnnouncement(count, cnc ? usDeviceType : usIdentify); break;
        case usDeviceType:
            if (cnc) AnswerAnnouncement(count, usIdentify);
            break;
        case usIdentify: OnDirectIdentify(count); break;
        case usWriteBlock: OnDirectBlockReply(count); break;
        default: break;
    }
}

// Only a lone 0x01 is an announcement; anything else is read and ignored.
void TUpdateEngine::AnswerAnnouncement(int32_t count, TUpdateState next) {
    ReadAll(count);
    if (count != 1 || FRxBuf[0] != cAnnouncement) return;
    FTimeOut.Stop();
    const uint8_t answer = cAnnouncementAnswer;
    FPort.Write(&answer, 1, 1);
    FTimeOut.Start(cIdentifyMs);
    SetState(next);
}

void TUpdateEngine::OnDirectIdentify(int32_t count) {
    const bool cnc = FamilyRules(FFamily).Handler == rhCNC;
    const size_t length = cnc ? cCNCIdentLength : cIdentLength;
    if (count < static_cast<int32_t>(length)) return;
    FTimeOut.Stop();
    ReadAll(count);
    std::copy_n(FRxBuf.begin(), length, FIdent.begin());
    if (!FormatFitsProtocol()) {
        RefuseFileFormat();
        return;
    }
    ShowDeviceVersion();
    if (!cnc) {
        ShowUpdateDecision(false);
    } else if (FAlwaysDecide) {
        OfferUpdate();  // the device waits for the first block as long as the others do
    } else {
        ReportDecision(MakeDecision(false));
        WriteButtonClick();  // the window writes the CNC device at once, without a decision
    }
}

// Every waiting byte is taken: one left behind (a doubled acknowledgement) would be judged as
// the reply to the next block.
void TUpdateEngine::OnDirectBlockReply(int32_t count) {
    ReadAll(count);
    const uint8_t reply = FRxBuf[0];
    if (reply == cAck) {
        FTimeOut.Stop();
        ++FBlockNo;
        ReportProgress(FBlockNo);
        if (FBlockNo < FBlockCount) SendNextBlock();
        else EndDirectWrite();
    } else if (reply == cNak || reply == cWriteError) {
        FTimeOut.Stop();
        Box(reply == cNak ? brChecksum : brWriteError);
        FinishRun();
        FCloseRequest = true;
    }
}

void TUpdateEngine::EndDirectWrite() {
    if (FamilyRules(FFamily).Handler != rhCSM) {
        const uint8_t end = cKDEnd;
        FPort.Write(&end, 1, 1);
        NoteOutcome(roWritten);  // these families end without a box
        FinishRun();
        FCloseRequest = true;
        return;
    }
    FRxBuf[0] = cCSMEnd;
    FRxBuf[1] = cCSMEnd;
    FPort.Write(FRxBuf.data(), 2, 1);
    FPump.Sleep(cCSMPauseMs);
    Box(brUpdated);
    FinishRun();
}

// --- kind-6 framed write -------------------------------------------------------------------

// Cancel, a close request or a wind-up may come while a block is under way; once one of them has
// asked to stop (FFramedStop) or moved the run on (another state, or a wind-up scheduled) no
// further block goes out.
bool TUpdateEngine::FramedWriteGoesOn() const {
    return FState == usIdentify && !FTimerForSTM->Enabled() && !FFramedStop;
}

int32_t TUpdateEngine::WriteFramedImage() {
    FControls.ProgressPosition = 0;
    ControlsChanged();
    FFramedStop = false;
    FFramedWriting = true;
    TClassProt2Block protocol(FPort, FPump);
    protocol.SetLineDriven(FFastReplies);
    // Every acknowledgement that accepts a block ends in the same byte: a driver that honours an
    // event character then passes it on without waiting for its timer.
    const uint8_t eventChar = FPort.EventChar();
    if (FFastReplies) FPort.SetEventChar(BuildStatusFrame(0, 0).back());
    int32_t result = prOk;
    for (uint16_t i = 0; i < FBlockCount && result == prOk && FramedWriteGoesOn(); ++i) {
        const bool last = i + 1 >= FBlockCount;
        const size_t length = last ? LastBlockLength(cFrameData) : cFrameData;
        FCloseRequest = false;
        const auto data = ImageSlice(FImage, size_t{i} * cFrameData, length);
        result = protocol.WriteBlock(static_cast<uint32_t>(i * cFrameData), data, cFramedWaitMs);
        ++FControls.ProgressPosition;
        ControlsChanged();
        if (result == prOk) ReportProgress(i + 1u);
    }
    FFramedWriting = false;
    if (FFastReplies) FPort.SetEventChar(eventChar);
    return result;
}

// The operator's Cancel or close request ends in the sign-off, without a box.
void TUpdateEngine::WriteFramedAndReport() {
    const int32_t result = WriteFramedImage();
    const bool stopAsked = FFramedStop;
    FFramedStop = false;
    if (!FramedWriteGoesOn()) return;  // whoever moved the run on ends it
    if (stopAsked) {
        SendResetCommand();
        return;
    }
    FinishRun();
    Box(result != prOk ? brDeviceSilent : brUpdated);
}

}  // namespace kv
