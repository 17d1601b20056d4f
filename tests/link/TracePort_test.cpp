// The protocol trace: what the tracing port notes of a conversation with the simulator, and a
// trace that cannot be written ending without holding up the port.
#include "link/TracePort.h"
#include "platform/VirtualPump.h"
#include "tests/support/TempDir.h"
#include "tools/devsim/sim/DeviceModel.h"
#include "tools/devsim/sim/SimPort.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace kv {
namespace {

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

TEST(TracePort, NotesEachEventAndChunkWithTimeRateAndState) {
    test::TTempDir dir;
    TVirtualPump pump;
    TDeviceModel model(TSimScenario{});  // a "Varkon2" adapter
    TSimPort sim(pump, &model);
    TTraceLog log([&] { return pump.TickCount(); });
    std::string error;
    ASSERT_TRUE(log.Open(dir.File("trace.txt"), error)) << error;
    TTracePort port(sim, log);
    port.PortName = [] { return std::string("/dev/ttyX"); };
    int rxEvents = 0;
    port.OnRxD = [&](TSerialPort& sender, int32_t) {
        EXPECT_EQ(&sender, &port);
        ++rxEvents;
    };

    port.SetDeviceNumber(3);
    port.SetBaudRate(cbr2400);  // no change: no line
    port.Open();
    log.State("usWake");
    const uint8_t wake = 0x55;
    port.Write(&wake, 1, 7);
    pump.AdvanceBy(100);
    uint8_t reply[16];
    ASSERT_EQ(port.Read(reply, sizeof reply, false), 7);
    port.SetBaudRate(cbr9600);
    pump.AdvanceBy(5);
    log.Event("box error Адаптер\r\nне обнаружен.");
    port.Close();
    log.Flush();

    EXPECT_EQ(rxEvents, 1);
    EXPECT_EQ(Lines(log.Path()), (std::vector<std::string>{
                                     "000000 open /dev/ttyX 2400",
                                     "000000 state usWake",
                                     "000000 > 2400 usWake 55",
                                     "000100 < 2400 usWake 56 61 72 6B 6F 6E 32",
                                     "000100 rate 9600",
                                     "000105 box error Адаптер / не обнаружен.",
                                     "000105 close",
                                 }));
}

TEST(TraceLog, AFullDiskEndsTheTraceWithALineOnStandardError) {
    TVirtualPump pump;
    TTraceLog log([&] { return pump.TickCount(); });
    std::string error;
    ASSERT_TRUE(log.Open("/dev/full", error)) << error;
    testing::internal::CaptureStderr();
    log.Event("open /dev/ttyX 2400");
    log.Flush();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(log.Failed());
    EXPECT_NE(said.find("trace ended: /dev/full: "), std::string::npos) << said;
    log.Event("close");  // dropped, and said nothing more
    log.Flush();
}

}  // namespace
}  // namespace kv
