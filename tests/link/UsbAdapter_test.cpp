// The simulator's USB adapter: when the bytes it holds reach the host.
#include "tools/devsim/sim/UsbAdapter.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

constexpr uint64_t cMs = 1000000;

TEST(UsbAdapter, HeldBytesLeaveOnTheTimersGridWhenFullOrOnTheEventCharacter) {
    struct TCase {
        const char* Name;
        TUsbChip Chip;
        std::vector<uint64_t> ArrivalsMs;  // byte 0x06 last, 0x41 before it
        uint64_t ReleasedAtMs;              // when the last byte reaches the host
    };
    const TCase cases[] = {
        // Empty packets every 16 ms keep the grid: a byte at 40 ms waits for the tick at 48.
        {.Name = "timer", .Chip = {.LatencyMs = 16}, .ArrivalsMs = {40}, .ReleasedAtMs = 48},
        {.Name = "a byte on a tick waits for the next",
         .Chip = {.LatencyMs = 16}, .ArrivalsMs = {32}, .ReleasedAtMs = 48},
        {.Name = "a reply across a tick: its tail waits a whole tick",
         .Chip = {.LatencyMs = 16}, .ArrivalsMs = {15, 17}, .ReleasedAtMs = 32},
        {.Name = "event character", .Chip = {.LatencyMs = 16, .EventChar = 0x06},
         .ArrivalsMs = {40}, .ReleasedAtMs = 40},
        {.Name = "full packet", .Chip = {.LatencyMs = 16, .PacketBytes = 3},
         .ArrivalsMs = {41, 42, 43}, .ReleasedAtMs = 43},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TUsbAdapter usb(c.Chip);
        usb.Start(0);
        for (size_t i = 0; i < c.ArrivalsMs.size(); ++i)
            usb.Arrive(c.ArrivalsMs[i] * cMs, i + 1 == c.ArrivalsMs.size() ? 0x06 : 0x41);
        const auto tick = usb.TimerReleaseNs();
        if (c.ReleasedAtMs == c.ArrivalsMs.back()) EXPECT_FALSE(tick);
        else EXPECT_EQ(tick, c.ReleasedAtMs * cMs);
        const std::vector<uint8_t> got = usb.TakeDue(c.ReleasedAtMs * cMs);
        ASSERT_EQ(got.size(), c.ArrivalsMs.size());
        EXPECT_EQ(got.back(), 0x06);
    }
}

TEST(UsbAdapter, AFullPacketRestartsTheTimerAndTheReportCountsTheHeldTime) {
    TUsbAdapter usb({.LatencyMs = 16, .PacketBytes = 2});
    usb.Start(0);
    usb.Arrive(5 * cMs, 1);
    usb.Arrive(6 * cMs, 2);  // full: sent at 6 ms, the grid now stands on 6, 22, 38 ...
    usb.Arrive(30 * cMs, 3);
    EXPECT_EQ(usb.TimerReleaseNs(), 38 * cMs);
    EXPECT_EQ(usb.TakeDue(38 * cMs).size(), 3u);
    EXPECT_EQ(usb.Stats().Packets, 2u);
    EXPECT_EQ(usb.Stats().ByTimer, 1u);
    EXPECT_EQ(usb.Stats().HeldNs, 8 * cMs);
}

}  // namespace
}  // namespace kv
