// TCustomComm: the device itself — opening, line configuration, queues and modem lines.
#include "link/SBCOMport.h"
#include "link/SBCOMportTexts.h"

#include <algorithm>

namespace kv {

namespace {

// Long enough for queued bytes to leave at the line's rate (11 bits a byte at most), and no more
// than a Write may wait: a line held up by flow control does not hold up Close.
uint32_t DrainLimitMs(uint32_t queued, uint32_t bits) {
    constexpr uint32_t MarginMs = 20, MaxMs = 2000;
    if (bits == 0) return MarginMs;
    return static_cast<uint32_t>(
        std::min<uint64_t>(uint64_t{queued} * 11 * 1000 / bits + MarginMs, MaxMs));
}

}  // namespace

bool TCustomComm::OpenDevice() {
    const std::string path = DevicePath();
    const TPortError error = path.empty() ? TPortError{deNoDevice, 0, {}} : FDevice.Open(path);
    if (error.Code != deNone) {
        ReportError(error.Code, OpenFailureText(error.Code, path, FDevice.Holder()), error.Errno);
        return false;
    }
    FVanished = false;
    FRxThreshold = 1;
    FLatency = FDevice.AskLowLatency(FEventChar);
    std::lock_guard<std::recursive_mutex> lock(FLock);
    if (auto counters = FDevice.Counters()) FErrorBase = *counters;
    return true;
}

void TCustomComm::CloseDevice() {
    if (!FDevice.IsOpen()) return;
    if (!FVanished) {
        FDevice.Drain(DrainLimitMs(FDevice.OutQue().value_or(0), FLineBits));
        FDevice.FlushOutput();
        FDevice.GiveBackLatency();
        FDevice.Restore();
    }
    FDevice.Close();
    FDTRState = FRTSState = FBreakState = 0;
}

void TCustomComm::SetEventChar(uint8_t byte) {
    if (byte == FEventChar) return;
    FEventChar = byte;
    if (!Usable()) return;
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FDevice.SetEventChar(byte);
}

bool TCustomComm::MakeLineRaw() { return FDevice.MakeRaw(); }

void TCustomComm::ApplyCommState() {
    if (!Usable()) return;
    bool applied = false;
    {
        std::lock_guard<std::recursive_mutex> lock(FLock);
        const TDcb dcb = MakeDcb(FSettings, FHostVersion);
        applied = FDevice.Configure(dcb) == deNone;
        if (applied) {
            FDCB = dcb;
            FLineBits = dcb.BaudRate;
        }
    }
    // Reported outside the lock: a handler may close the port, which joins the event thread,
    // and that thread may be waiting for this very lock.
    if (!applied) ReportError(deConfig, port_texts::ConfigFailed);
}

void TCustomComm::ApplyTimeouts() {
    // Read time-outs are kept here and carried out by Read itself: termios has no equivalent
    // of a total read time-out, so setting them cannot fail.
    if (!IsOpen()) return;
    FTimeouts = MakeCommTimeouts(FCharsTimeOut);
}

uint32_t TCustomComm::ClearCommError(TComStat& stat) {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    uint32_t errors = 0;
    if (auto counters = FDevice.Counters()) {
        errors = CommErrorWord(FErrorBase, *counters);
        FErrorBase = *counters;
    }
    stat.cbInQue = FDevice.InQue().value_or(0);
    stat.cbOutQue = FDevice.OutQue().value_or(0);
    return errors;
}

void TCustomComm::RefreshLineStates() {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    if (auto lines = FDevice.ModemLines()) {
        FCTSState = lines->Cts;
        FDSRState = lines->Dsr;
        FDCDState = lines->Dcd;
        FRingState = lines->Ring;
    }
}

void TCustomComm::ClearLineStates() {
    FCTSState = FDSRState = FDCDState = FRingState = 0;
}

void TCustomComm::PurgeInput() {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    FConsumed += FDevice.InQue().value_or(0);
    FDevice.FlushInput();
}

uint32_t TCustomComm::InQueCount() {
    if (!Usable()) return 0;
    TComStat stat;
    ClearCommError(stat);
    return stat.cbInQue;
}

uint32_t TCustomComm::OutQueCount() {
    if (!Usable()) return 0;
    TComStat stat;
    ClearCommError(stat);
    return stat.cbOutQue;
}

void TCustomComm::PurgeIn() {
    if (Usable()) PurgeInput();
}

void TCustomComm::PurgeOut() {
    if (Usable()) FDevice.FlushOutput();
}

bool TCustomComm::SetModemLine(uint8_t on, uint8_t& state, bool (TTtyDevice::*set)(bool) const,
                               const char* failure) {
    if (!Usable() || on == state) return false;
    if (!(FDevice.*set)(on != 0)) {
        ReportError(deControl, failure);
        return false;
    }
    state = on;
    return true;
}

void TCustomComm::SetDTR(uint8_t on) {
    if (SetModemLine(on, FDTRState, &TTtyDevice::SetDtr, port_texts::DtrFailed) &&
        FSettings.FlowControl == fcHard)
        ReadModemLinesAfterDtr();
}

void TCustomComm::ReadModemLinesAfterDtr() {
    const uint8_t dcd = FDCDState, dsr = FDSRState, cts = FCTSState;
    FPump.Sleep(70);  // the far end needs a moment to answer DTR with its own lines
    RefreshLineStates();
    if (dcd != FDCDState) Fire(OnSignalDCD);
    if (dsr != FDSRState) Fire(OnSignalDSR);
    if (cts != FCTSState) Fire(OnSignalCTS);
}

void TCustomComm::SetRTS(uint8_t on) {
    SetModemLine(on, FRTSState, &TTtyDevice::SetRts, port_texts::RtsFailed);
}

void TCustomComm::SetBreak(uint8_t on) {
    if (!SetModemLine(on, FBreakState, &TTtyDevice::SetBreak, port_texts::BreakFailed)) return;
    PurgeInput();
    FDevice.FlushOutput();
}

void TCustomComm::SetXonXoff(uint8_t on) {
    if (!Usable()) return;
    if (!FDevice.ResumeOutput(on != 0))
        ReportError(deControl, on ? port_texts::XonFailed : port_texts::XoffFailed);
}

}  // namespace kv
