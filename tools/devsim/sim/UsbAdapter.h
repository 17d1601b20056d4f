#pragma once
// TUsbAdapter: the host side of a USB serial adapter between the line and the host, free of any
// transport (the pseudo-terminal link drives it in real time, a test with any clock).
//
// Receiving: bytes off the line are held in the chip until a USB packet takes them to the host:
// when PacketBytes have collected, when the event character arrives (a driver that set it), or
// when the latency timer runs out. The timer restarts after every packet, the empty packets it
// sends when nothing is held included, so its ticks stand on a grid from the last packet that
// was full or carried the event character.
// Transmitting: the host's bytes leave its output queue as soon as the chip's FIFO has room,
// so the host sees "empty" while up to TxFifoBytes are still to cross the line.
//
// Threading: one thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv {

struct TUsbChip {
    uint32_t LatencyMs = 0;  // 0: no adapter, every byte reaches the host as it comes
    std::optional<uint8_t> EventChar = std::nullopt;
    uint32_t PacketBytes = 62;  // payload of a full-speed packet after the chip's status bytes
    uint32_t TxFifoBytes = 256;
    bool Present() const { return LatencyMs > 0; }
};

// Named presets for --usb: "timer16" (the usual default of a timer chip), "timer1" (the same
// chip with the driver's low-latency flag), "chip2ms" (a chip that answers in about 2 ms).
std::optional<TUsbChip> UsbPreset(const std::string& name);

// What the adapter did, for the simulator's report.
struct TUsbStats {
    uint64_t Packets = 0;       // packets that carried bytes
    uint64_t ByTimer = 0;       // of them, sent when the timer ran out
    uint64_t ByEventChar = 0;   // sent on the event character
    uint64_t HeldNs = 0;        // the time the timer held the last byte of each timer packet
};

class TUsbAdapter {
public:
    explicit TUsbAdapter(TUsbChip chip);

    // The host opened the port at nowNs: nothing held, the timer starts.
    void Start(uint64_t nowNs);
    // A byte came off the line at atNs (in order).
    void Arrive(uint64_t atNs, uint8_t byte);
    // When the held bytes go to the host by the timer; none while nothing is held.
    std::optional<uint64_t> TimerReleaseNs() const;
    // Every byte a packet has taken to the host by nowNs, in order.
    std::vector<uint8_t> TakeDue(uint64_t nowNs);

    const TUsbChip& Chip() const { return FChip; }
    const TUsbStats& Stats() const { return FStats; }

private:
    void Send(uint64_t atNs);

    TUsbChip FChip;
    TUsbStats FStats;
    std::vector<uint8_t> FHeld;
    uint64_t FFirstHeldNs = 0;
    uint64_t FLastHeldNs = 0;
    uint64_t FLastPacketNs = 0;
    std::vector<uint8_t> FSent;
};

}  // namespace kv
