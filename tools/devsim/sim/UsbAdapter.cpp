#include "tools/devsim/sim/UsbAdapter.h"

namespace kv {

namespace {

constexpr uint64_t cNsPerMs = 1000000;

}  // namespace

std::optional<TUsbChip> UsbPreset(const std::string& name) {
    if (name == "timer16") return TUsbChip{.LatencyMs = 16};
    if (name == "timer1") return TUsbChip{.LatencyMs = 1};
    if (name == "chip2ms") return TUsbChip{.LatencyMs = 2, .PacketBytes = 64, .TxFifoBytes = 128};
    return std::nullopt;
}

TUsbAdapter::TUsbAdapter(TUsbChip chip) : FChip(chip) {}

void TUsbAdapter::Start(uint64_t nowNs) {
    FHeld.clear();
    FSent.clear();
    FLastPacketNs = nowNs;
}

void TUsbAdapter::Arrive(uint64_t atNs, uint8_t byte) {
    // A tick may have fallen due before this byte came: what was held left with it.
    if (const auto tick = TimerReleaseNs(); tick && *tick < atNs) {
        ++FStats.ByTimer;
        FStats.HeldNs += *tick - FLastHeldNs;
        Send(*tick);
    }
    if (FHeld.empty()) FFirstHeldNs = atNs;
    FHeld.push_back(byte);
    FLastHeldNs = atNs;
    if (FChip.EventChar && byte == *FChip.EventChar) {
        ++FStats.ByEventChar;
        Send(atNs);
    } else if (FHeld.size() >= FChip.PacketBytes) {
        Send(atNs);
    }
}

std::optional<uint64_t> TUsbAdapter::TimerReleaseNs() const {
    if (FHeld.empty()) return std::nullopt;
    const uint64_t period = uint64_t{FChip.LatencyMs} * cNsPerMs;
    const uint64_t since = FFirstHeldNs - FLastPacketNs;
    return FLastPacketNs + (since / period + 1) * period;
}

std::vector<uint8_t> TUsbAdapter::TakeDue(uint64_t nowNs) {
    if (const auto tick = TimerReleaseNs(); tick && *tick <= nowNs) {
        ++FStats.ByTimer;
        FStats.HeldNs += *tick - FLastHeldNs;
        Send(*tick);
    }
    std::vector<uint8_t> sent;
    sent.swap(FSent);
    return sent;
}

void TUsbAdapter::Send(uint64_t atNs) {
    ++FStats.Packets;
    FSent.insert(FSent.end(), FHeld.begin(), FHeld.end());
    FHeld.clear();
    FLastPacketNs = atNs;
}

}  // namespace kv
