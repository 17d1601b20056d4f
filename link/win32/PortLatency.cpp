// The event character of the control block: a USB adapter's driver that honours it passes what
// it holds on as soon as that byte arrives, instead of when its latency timer runs out.
#include "link/win32/SBCOMportState.h"

namespace kv {

TLatencyResult TTtyDevice::AskLowLatency(uint8_t eventChar) {
    FLatencyKeep.Ours = false;
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(FState->Handle, &dcb)) return {laRefused, static_cast<int>(GetLastError())};
    if (static_cast<uint8_t>(dcb.EvtChar) == eventChar) return {laAlreadyLow, 0};
    const uint8_t found = static_cast<uint8_t>(dcb.EvtChar);
    dcb.EvtChar = static_cast<char>(eventChar);
    if (!SetCommState(FState->Handle, &dcb)) return {laRefused, static_cast<int>(GetLastError())};
    FLatencyKeep = {true, found};
    return {laAccepted, 0};
}

void TTtyDevice::SetEventChar(uint8_t eventChar) {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(FState->Handle, &dcb) || static_cast<uint8_t>(dcb.EvtChar) == eventChar)
        return;
    const uint8_t found = static_cast<uint8_t>(dcb.EvtChar);
    dcb.EvtChar = static_cast<char>(eventChar);
    if (SetCommState(FState->Handle, &dcb) && !FLatencyKeep.Ours) FLatencyKeep = {true, found};
}

void TTtyDevice::GiveBackLatency() {
    if (!FLatencyKeep.Ours) return;
    FLatencyKeep.Ours = false;
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(FState->Handle, &dcb)) return;
    dcb.EvtChar = static_cast<char>(FLatencyKeep.Found);
    SetCommState(FState->Handle, &dcb);
}

}  // namespace kv
