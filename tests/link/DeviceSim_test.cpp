// The device simulator: its model answers as the devices do, its faults shape the replies, and
// its in-process port keeps the serial-port contract in virtual time.
#include "link/Crc16.h"
#include "link/Dat_USBCOMProtocol.h"
#include "platform/VirtualPump.h"
#include "tools/devsim/sim/DeviceModel.h"
#include "tools/devsim/sim/SimPort.h"
#include "tests/support/SimScenarios.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>

namespace kv {
namespace {

using test::Scenario;

using TBytes = std::vector<uint8_t>;

// Gives exactly size bytes: a shorter text is padded with zeros, a longer one is cut. Text("Foo",
// 7) is the three letters and four zeros, the form in which an adapter's name is expected.
TBytes Text(const char* text, size_t size) {
    TBytes bytes(size, 0);
    for (size_t i = 0; text[i] && i < size; ++i) bytes[i] = static_cast<uint8_t>(text[i]);
    return bytes;
}

// i * 7 repeats every 256 bytes in its low byte, so i >> 8 is added to make neighbouring blocks
// differ: with seed 1, data[0] is 1 and data[256] is 2. A block stored in the wrong place
// therefore shows up when images are compared.
TBytes Data(size_t size, uint8_t seed = 1) {
    TBytes data(size);
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 7 + seed + (i >> 8));
    return data;
}

// Two header bytes and 256 bytes of data, with no checksum; the high byte of the block number has
// 0x40 added, so block 1 starts with 0x40 0x01. The image must hold the whole block, as a short
// last one is not padded.
TBytes Frame258(uint32_t blockNo, const TBytes& image) {
    TBytes frame = {static_cast<uint8_t>((blockNo >> 8) + 0x40), static_cast<uint8_t>(blockNo)};
    frame.insert(frame.end(), image.begin() + blockNo * 256, image.begin() + blockNo * 256 + 256);
    return frame;
}

// The header is the plain block number, high byte first, and the CRC covers header and data, 258
// bytes, before it is appended high byte first. Here too the image must contain the full 256 bytes
// of the block.
TBytes Frame260(uint32_t blockNo, const TBytes& image) {
    TBytes frame = {static_cast<uint8_t>(blockNo >> 8), static_cast<uint8_t>(blockNo)};
    frame.insert(frame.end(), image.begin() + blockNo * 256, image.begin() + blockNo * 256 + 256);
    const uint16_t crc = Crc16Umts(frame.data(), 0, frame.size());
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    frame.push_back(static_cast<uint8_t>(crc));
    return frame;
}

// Length, address and CRC all go low byte first, unlike the CRC of Frame260. 2048 bytes at address
// 2048 start with 40 00 08 00 08 00 00, so data begins at index 7. The CRC covers everything
// before it, and address + length must stay within the image.
TBytes Packet(uint32_t address, const TBytes& image, size_t length) {
    TBytes packet = {0x40, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
    for (int shift = 0; shift < 32; shift += 8) packet.push_back(static_cast<uint8_t>(address >> shift));
    packet.insert(packet.end(), image.begin() + address, image.begin() + address + length);
    const uint16_t crc = Crc16(packet.data(), 0, packet.size());
    packet.push_back(static_cast<uint8_t>(crc));
    packet.push_back(static_cast<uint8_t>(crc >> 8));
    return packet;
}

// Keeps the order of the chunks but drops their delays and rates; tests that check timing or rate
// look at the chunks themselves.
TBytes Joined(const std::vector<TSimChunk>& chunks) {
    TBytes bytes;
    for (const TSimChunk& chunk : chunks) bytes.insert(bytes.end(), chunk.Bytes.begin(), chunk.Bytes.end());
    return bytes;
}

// The model alone: one request in, the reply's bytes out.
TBytes Ask(TDeviceModel& model, const TBytes& request, TBaudRate rate, uint64_t atMs = 0) {
    return Joined(model.Receive(atMs, request.data(), request.size(), rate));
}

// A host on the simulator's port: collects what arrives through OnRxD.
class SimHost : public ::testing::Test {
protected:
    // The port holds a plain pointer to the model, and assigning Model destroys the previous one.
    // Tests that call this in a loop therefore reset Port at the end of each round.
    void Start(TSimScenario scenario, TBaudRate rate = cbr2400) {
        Model = std::make_unique<TDeviceModel>(std::move(scenario));
        Port = std::make_unique<TSimPort>(Pump, Model.get());
        // With device number 0 Open would do nothing, so a number is set first.
        Port->SetDeviceNumber(1);
        Port->SetBaudRate(rate);
        Port->OnRxD = [this](TSerialPort& port, int32_t) {
            uint8_t buffer[64];
            const int32_t got = port.Read(buffer, sizeof buffer, false);
            Received.insert(Received.end(), buffer, buffer + got);
        };
        Port->Open();
    }
    // Sends a request, lets waitMs of virtual time pass, returns what came back meanwhile.
    TBytes Send(const TBytes& request, uint64_t waitMs = 100) {
        // Bytes left from an earlier exchange must not count as this reply. The last argument of
        // Write is the OnRxD threshold: 1 raises the event from the first byte on.
        Received.clear();
        Port->Write(request.data(), static_cast<int32_t>(request.size()), 1);
        // Nothing moves until the pump advances, so waitMs has to cover both directions. At 2400 a
        // byte of 11 bits takes about 4.6 ms: the wake and a seven-byte name need some 37 ms, well
        // within the default 100.
        Pump.AdvanceBy(waitMs);
        return Received;
    }
    // The model is left alone, so the rate it has switched to and the progress of its session
    // survive the reopening.
    void Reopen(TBaudRate rate) {
        Port->Close();
        Port->SetBaudRate(rate);
        Port->Open();
    }

    // Members are destroyed in reverse order, so the port goes before the model and the pump it
    // was built on. Keep Port declared after both.
    TVirtualPump Pump;
    std::unique_ptr<TDeviceModel> Model;
    std::unique_ptr<TSimPort> Port;
    TBytes Received;
};

TEST(DeviceModel, AdaptersAnswerTheWakeWithTheirName) {
    // Six names fill the seven bytes exactly; "Foo" shows that an unfamiliar name is sent too,
    // padded with zeros.
    for (const char* name : {"Varkon2", "Varkon3", "Varkon4", "Varkon+", "VarkonB", "VarkonM", "Foo"}) {
        TDeviceModel model(Scenario(name, 6));
        EXPECT_EQ(Ask(model, {0x55}, cbr2400), Text(name, 7)) << name;
    }
    // An empty adapter name means there is no adapter in the line, so nobody answers the wake.
    TDeviceModel nobody(Scenario("", 6));
    EXPECT_TRUE(Ask(nobody, {0x55}, cbr2400).empty());
}

TEST_F(SimHost, AdapterSwitchesItsRateOnlyAfterItsAcknowledgement) {
    TSimScenario scenario = Scenario("Varkon2", 6);
    scenario.VersionMajor = 0x01;
    scenario.VersionMinor = 0x23;
    Start(scenario);
    EXPECT_EQ(Send({0x55}), Text("Varkon2", 7));
    EXPECT_EQ(Send({0x53}), TBytes{0x06});  // 19200; the 0x06 still comes at 2400
    EXPECT_TRUE(Send({0x63}).empty());      // the host is still at 2400: lost
    Reopen(cbr19200);
    EXPECT_EQ(Send({0x63}), TBytes{0x06});
    // Byte 3 of the identity is the family, bytes 4 and 5 are the version's major and minor part.
    EXPECT_EQ(Send({0x88, 0x80}), (TBytes{0, 0, 0, 6, 0x01, 0x23, 0, 0}));
    // The log also keeps what the device could not hear. Entry 2 is the first 0x63, sent at 2400
    // after the device had moved to 19200; entries 0 and 1 are 0x55 and 0x53.
    EXPECT_FALSE(Model->HostLog()[2].Heard);
}

// Unlike the adapter above, this one acknowledges at the new rate already: the host sends 0x61 at
// 38400 and the reply comes at 38400.
TEST(DeviceModel, Varkon3TakesTheRateOfTheFirstByteAfterTheWake) {
    TDeviceModel model(Scenario("Varkon3", 7));
    Ask(model, {0x55}, cbr2400);
    // Receive is called directly because Ask would drop the rate of the chunk.
    const std::vector<TSimChunk> reply = model.Receive(0, TBytes{0x61}.data(), 1, cbr38400);
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(reply[0].Rate, cbr38400);
    // The old rate is dead after the switch: the same identity request is lost at 2400 and gets
    // its eight bytes at 38400.
    EXPECT_TRUE(Ask(model, {0x88, 0x80}, cbr2400).empty());
    EXPECT_EQ(Ask(model, {0x88, 0x80}, cbr38400).size(), 8u);
}

TEST_F(SimHost, DefaultFamilyTakesFramesAndEndsWithThreeSignOffs) {
    Start(Scenario("Varkon2", 6));
    const TBytes image = Data(4 * 256);
    Send({0x55});
    Send({0x63});
    Send({0x88, 0x80});
    // A frame of 258 bytes takes about 1183 ms at 2400, so the default wait would end long before
    // the acknowledgement; 1500 ms leaves room for it.
    for (uint32_t block = 0; block < 4; ++block)
        EXPECT_EQ(Send(Frame258(block, image), 1500), TBytes{0x06}) << block;
    EXPECT_EQ(Model->Image().Bytes(), image);
    EXPECT_EQ(Model->Image().Blocks(), 4u);
    // Each of the three sign-offs is acknowledged, and together they count as one session, not
    // three.
    for (int command = 0; command < 3; ++command) EXPECT_EQ(Send({0x57}), TBytes{0x06});
    EXPECT_EQ(Model->Sessions(), 1u);
    EXPECT_EQ(Send({0x55}), Text("Varkon2", 7));  // ready for the next run
}

TEST(DeviceModel, BlockPacketsAreCheckedAndStoredByAddress) {
    TDeviceModel model(Scenario("Varkon+", 40));
    const TBytes image = Data(5000);
    Ask(model, {0x55}, cbr115200);
    EXPECT_EQ(Ask(model, {0x88, 0x80}, cbr115200)[3], 40);
    // Index 100 lies in the data, past the seven header bytes, so length and address stay valid
    // and the CRC alone gives the damage away.
    TBytes corrupt = Packet(2048, image, 2048);
    corrupt[100] ^= 1;
    EXPECT_EQ(Ask(model, corrupt, cbr115200), TBytes{0x15});
    // The refused packet's address is sent again, now intact. 5000 bytes split into 2048 + 2048 +
    // 904, so the last packet also checks that the length in the header is honoured.
    const std::pair<uint32_t, size_t> packets[] = {{0, 2048}, {2048, 2048}, {4096, 904}};
    for (const auto& [address, length] : packets)
        EXPECT_EQ(Ask(model, Packet(address, image, length), cbr115200), TBytes{0x06});
    EXPECT_EQ(model.Image().Bytes(), image);
    // No sign-off command is sent in this exchange; the session is expected to be counted once the
    // host has closed.
    model.HostClosed(0);
    EXPECT_EQ(model.Sessions(), 1u);
}

TEST_F(SimHost, DirectDevicesAnnounceThemselvesAndCheckTheFrameCrc) {
    struct TCase {
        uint8_t Family;
        TBaudRate Rate;
        // How many 0x01 bytes come before the identity: the first by itself after opening, a
        // second one in answer to the host's 0x02.
        int Announcements;
        TBytes Ident;
        TBytes EndMark;
    };
    const TCase cases[] = {
        {17, cbr19200, 1, {0, 0, 0, 17, 0x02, 0x10, 0, 0}, {0xFF}},
        {53, cbr115200, 1, {0, 0, 0, 53, 0x02, 0x10, 0, 0}, {0xAA, 0xAA}},
        {48, cbr19200, 2, {0, 0, 0, 48, 0x02, 0x10, 0, 0x10, 0x02}, {0xFF}},
    };
    const TBytes image = Data(512);
    for (const TCase& c : cases) {
        SCOPED_TRACE(int{c.Family});
        TSimScenario scenario = Scenario("", c.Family);
        scenario.VersionMajor = 0x02;
        scenario.VersionMinor = 0x10;
        // Start replaces the model and the port but not this buffer, which still holds bytes of
        // the previous case; the check for silence below needs it empty.
        Received.clear();
        Start(scenario, c.Rate);
        // The announcement is pinned to a window: nothing up to 299 ms after opening, the byte in
        // by 301 ms. The spare millisecond covers its line time, about 0.6 ms at 19200.
        Pump.AdvanceBy(299);
        EXPECT_TRUE(Received.empty());
        Pump.AdvanceBy(2);
        EXPECT_EQ(Received, TBytes{0x01});
        // Family 48 answers the first 0x02 with its second announcement, so the identity takes one
        // more 0x02.
        if (c.Announcements == 2) {
            EXPECT_EQ(Send({0x02}), TBytes{0x01});
        }
        EXPECT_EQ(Send({0x02}), c.Ident);
        TBytes corrupt = Frame260(0, image);
        // Index 259 is the low byte of the CRC: the data is intact and the frame must be refused
        // all the same. The same block is then accepted on the second try. At 19200 a frame needs
        // about 149 ms, hence the 300.
        corrupt[259] ^= 1;
        EXPECT_EQ(Send(corrupt, 300), TBytes{0x15});
        EXPECT_EQ(Send(Frame260(0, image), 300), TBytes{0x06});
        EXPECT_EQ(Send(Frame260(1, image), 300), TBytes{0x06});
        // The end mark gets no reply, so the session count is the evidence that it was understood.
        EXPECT_TRUE(Send(c.EndMark).empty());
        EXPECT_EQ(Model->Sessions(), 1u);
        EXPECT_EQ(Model->Image().Bytes(), image);
        // The port must go before the next Start destroys the model it points to.
        Port.reset();
    }
}

TEST_F(SimHost, FramedDeviceIdentifiesAndTakesBlocksAtAddresses) {
    TSimScenario scenario = Scenario("VarkonB", 6);
    scenario.DevClass = 2;
    scenario.DevModel = 1;
    scenario.ProgVersion[0] = 1;
    scenario.ProgVersion[1] = 2;
    scenario.ProgVersion[2] = 3;
    Start(scenario);
    Send({0x55});
    // The protocol reads the port itself; the fixture's handler would take the reply bytes away
    // from it.
    Port->OnRxD = nullptr;
    TClassProt2Block protocol(*Port, Pump);
    TrecDeviceID id;
    ASSERT_EQ(protocol.Identify(id, 0), prOk);
    EXPECT_EQ(id.DevType, 2);
    EXPECT_EQ(id.DevSubType, 1);
    // The second and third number are written with two digits: 1, 2, 3 becomes 1.02.03.
    EXPECT_EQ(id.ProgVersion, "1.02.03");
    const TBytes image = Data(1000);
    // The last block is 488 bytes long, so blocks are placed by address and length, not in fixed
    // steps of 256.
    const std::pair<uint32_t, size_t> blocks[] = {{0, 256}, {256, 256}, {512, 488}};
    for (const auto& [address, length] : blocks)
        EXPECT_EQ(protocol.WriteBlock(address, TBytes(image.begin() + address, image.begin() + address + length), 500), prOk);
    EXPECT_EQ(Model->Image().Bytes(), image);
}

TEST_F(SimHost, FramedDeviceFaultsReachTheProtocolResults) {
    struct TCase {
        const char* Name;
        TSimFault Fault;
        int32_t Identify;
        int32_t Write;
    };
    // The write below goes to address 256, which is block 1 in steps of 256, so this fault hits
    // it.
    TSimFault refuse{sfRefuseBlock};
    refuse.Block = 1;
    TSimFault badCrcEveryIdentity{sfBadCrc};
    badCrcEveryIdentity.Step = 1;  // step 0 is the adapter's name
    TSimFault silent{sfSilentFrom};
    silent.Step = 1;
    // The results differ by operation: silence is prNoReply for Identify but prBadReply for
    // WriteBlock, the same as a refusal. One damaged identity still ends in prOk, so Identify has
    // to get past it to the good one.
    const TCase cases[] = {
        {"block 1 refused", refuse, prOk, prBadReply},
        {"one identity with a bad CRC, then a good one", badCrcEveryIdentity, prOk, prOk},
        {"silent after the name", silent, prNoReply, prBadReply},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSimScenario scenario = Scenario("VarkonB", 6);
        scenario.Faults = {c.Fault};
        Start(scenario);
        Send({0x55});
        Port->OnRxD = nullptr;
        TClassProt2Block protocol(*Port, Pump);
        TrecDeviceID id;
        EXPECT_EQ(protocol.Identify(id, 0), c.Identify);
        EXPECT_EQ(protocol.WriteBlock(256, TBytes(256, 1), 500), c.Write);
        Port.reset();
    }
}

TEST(DeviceModel, FaultsShapeTheReplies) {
    // Every call builds a fresh model and sends it the wake and then 0x63, so the replies are step
    // 0, the name, and step 1, the acknowledgement. Without faults that makes two chunks.
    auto wake = [](std::vector<TSimFault> faults) {
        TSimScenario scenario = Scenario("Varkon2", 6);
        scenario.Faults = std::move(faults);
        TDeviceModel model(scenario);
        std::vector<TSimChunk> chunks = model.Receive(0, TBytes{0x55}.data(), 1, cbr2400);
        std::vector<TSimChunk> second = model.Receive(10, TBytes{0x63}.data(), 1, cbr2400);
        chunks.insert(chunks.end(), second.begin(), second.end());
        return chunks;
    };
    EXPECT_EQ(wake({}).size(), 2u);

    TSimFault silent{sfSilentFrom};
    silent.Step = 1;
    EXPECT_EQ(Joined(wake({silent})), Text("Varkon2", 7));

    TSimFault split{sfSplitReply};
    split.GapMs = 40;
    // The seven-byte name comes as 4 + 3 bytes with the gap as the delay of the second part; the
    // one-byte acknowledgement stays whole, which makes three chunks.
    const std::vector<TSimChunk> parts = wake({split});
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].Bytes.size(), 4u);
    EXPECT_EQ(parts[1].Bytes.size(), 3u);
    EXPECT_EQ(parts[1].DelayMs, 40u);

    TSimFault slow{sfSlow};
    slow.DelayMs = 700;
    slow.Step = 1;
    const std::vector<TSimChunk> late = wake({slow});
    // The delay applies from step 1 on the acknowledgement and is added to the ordinary delay,
    // which the undisturbed name shows.
    EXPECT_EQ(late[0].DelayMs + 700, late[1].DelayMs);

    TSimFault random{sfRandom};
    random.Seed = 7;
    // The fresh model starts its random sequence again, so equal seeds must give equal bytes and a
    // failing run can be repeated; another seed must give others.
    const TBytes first = Joined(wake({random}));
    EXPECT_EQ(Joined(wake({random})), first);
    random.Seed = 8;
    EXPECT_NE(Joined(wake({random})), first);
}

TEST_F(SimHost, AVanishedAdapterGoesSilentIsReportedOnceAndItsPortNoLongerOpens) {
    TSimFault vanish{sfVanish};
    vanish.Step = 1;
    TSimScenario scenario = Scenario("Varkon2", 6);
    scenario.Faults = {vanish};
    Start(scenario);
    std::vector<std::string> errors;
    Port->OnError = [&](TSerialPort&, const TPortError& e) { errors.push_back(e.Text); };
    EXPECT_EQ(Send({0x55}), Text("Varkon2", 7));
    // The device goes away at step 1, so the very request that triggers it stays unanswered.
    EXPECT_TRUE(Send({0x63}).empty());
    EXPECT_TRUE(Model->Vanished());
    Reopen(cbr2400);
    EXPECT_FALSE(Port->IsOpen());
    // As the real port: first the device that went away, then the Open that found nothing.
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "Порт недоступен: устройство отключено",
                          "Порт не открыт !\r\nнедопустимое значение\r\nдескриптора устройства"}));
}

// --- the in-process port's contract ---

TEST_F(SimHost, OnRxDWaitsForTheThresholdAndNeverNests) {
    Start(Scenario("Varkon2", 6));
    std::vector<int32_t> counts;
    int depth = 0;
    int deepest = 0;
    // Running the pump inside the handler lets more bytes arrive while it is active. If the port
    // raised the event again at that point, depth would reach 2. One byte is read per call, so the
    // rest stays waiting.
    Port->OnRxD = [&](TSerialPort& port, int32_t count) {
        deepest = std::max(deepest, ++depth);
        counts.push_back(count);
        Pump.ProcessMessagesFor(50);  // the other bytes arrive meanwhile
        uint8_t byte;
        port.Read(&byte, 1, false);
        --depth;
    };
    const uint8_t wake = 0x55;
    Port->Write(&wake, 1, 7);
    // 20 ms is a little over four byte times of 4.6 ms: one for the request and three for the
    // reply, hence three bytes waiting and, with threshold 7, no event yet.
    Pump.AdvanceBy(20);
    EXPECT_EQ(Port->InQueCount(), 3u);
    EXPECT_TRUE(counts.empty());
    Pump.AdvanceBy(200);
    EXPECT_EQ(counts, std::vector<int32_t>{7});

    // Threshold 1: the first byte raises the event; what arrives while it runs is raised once
    // after it has returned; bytes merely left waiting raise nothing more.
    Port->PurgeIn();
    counts.clear();
    Port->Write(&wake, 1, 1);
    Pump.AdvanceBy(300);
    // The other six bytes need about 28 ms and arrive within the handler's 50. It reads one, so
    // the second event reports 6; that call reads one more and leaves 5.
    EXPECT_EQ(counts, (std::vector<int32_t>{1, 6}));
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(Port->InQueCount(), 5u);
}

TEST_F(SimHost, ReadReturnsWhatWaitsOrTheFirstByteOrNothingAfter1500ms) {
    Start(Scenario("Varkon2", 6));
    Port->OnRxD = nullptr;
    uint8_t buffer[32];
    const uint64_t before = Pump.Now();
    // Waiting passes virtual time by itself, so the full 1500 ms can be checked exactly and the
    // test does not sleep.
    EXPECT_EQ(Port->Read(buffer, 32, true), 0);
    EXPECT_EQ(Pump.Now() - before, 1500u);

    const uint8_t wake = 0x55;
    Port->Write(&wake, 1, 1);
    const uint64_t sent = Pump.Now();
    EXPECT_EQ(Port->Read(buffer, 32, false), 1);  // blocks until the first byte is in
    // One byte time for the request and one for the first reply byte are about 9 ms. Read returns
    // at that point, although the buffer has room for 32.
    EXPECT_LT(Pump.Now() - sent, 20u);
    Pump.AdvanceBy(100);
    EXPECT_EQ(Port->Read(buffer, 32, false), 6);  // the rest, at once
    EXPECT_EQ(Port->RxThreshold(), 1);
}

TEST_F(SimHost, LineTimeDrivesOutQueCountAndOnTxD) {
    Start(Scenario("Varkon2", 6));
    std::vector<uint64_t> drained;
    Port->OnTxD = [&](TSerialPort&) { drained.push_back(Pump.Now()); };
    const TBytes frame(258, 0x41);
    Port->Write(frame.data(), 258, 1);
    EXPECT_EQ(Port->OutQueCount(), 258u);
    Pump.AdvanceBy(591);  // half of 258 bytes of 11 bits at 2400
    // 591 ms at 2400 bits per second are about 1418 bits, or 129 bytes sent of the 258; the
    // tolerance of 1 absorbs the byte on its way.
    EXPECT_NEAR(Port->OutQueCount(), 129, 1);
    Pump.AdvanceBy(1000);
    ASSERT_EQ(drained.size(), 1u);
    // The absolute time works because the clock starts at 0 and opening the port takes none.
    EXPECT_EQ(drained[0], 1183u);  // 258 * 11 / 2400 s, rounded up to the ms
    EXPECT_EQ(Port->OutQueCount(), 0u);
}

TEST_F(SimHost, BytesAtAnotherRateAreLost) {
    Start(Scenario("Varkon2", 6), cbr4800);
    EXPECT_TRUE(Send({0x55}).empty());
    // The model sees that something was sent and logs it, but does not act on it; at the right
    // rate the same byte gets the name.
    EXPECT_FALSE(Model->HostLog().back().Heard);
    Reopen(cbr2400);
    EXPECT_EQ(Send({0x55}), Text("Varkon2", 7));
}

TEST(SimPort, OpenAndDeviceNumberFollowTheContract) {
    TVirtualPump pump;
    std::vector<std::string> errors;
    auto record = [&](TSerialPort&, const TPortError& e) { errors.push_back(e.Text); };

    // The three ports share one error list, so the expected sizes and the index below count across
    // them. Number 0 makes Open return without a report.
    TSimPort none(pump, nullptr);
    none.OnError = record;
    none.Open();  // DeviceNumber 0
    EXPECT_FALSE(none.IsOpen());
    EXPECT_TRUE(errors.empty());

    TSimPort missing(pump, nullptr, true);
    missing.OnError = record;
    missing.SetDeviceNumber(3);
    missing.Open();
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(errors.size(), 1u);

    // Having no device on the line is not an error: the port opens. The third argument, used
    // above, is what makes Open fail.
    TSimPort empty(pump, nullptr);
    empty.OnError = record;
    empty.SetDeviceNumber(3);
    empty.Open();
    EXPECT_TRUE(empty.IsOpen());
    // The change is refused with an error and the old number stays in force until the port is
    // closed.
    empty.SetDeviceNumber(4);
    EXPECT_EQ(empty.DeviceNumber(), 3);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1], "Изменение номера\r\nдля открытого порта\r\nневозможно!");
    empty.Close();
    EXPECT_EQ(empty.InQueCount(), 0u);
    // A closed port accepts nothing and reports 0 bytes written.
    EXPECT_EQ(empty.Write("U", 1, 1), 0);
}

TEST(SimArgs, OptionsMakeTheScenario) {
    const TSimArgs args = ParseSimArgs({"--adapter", "VarkonB", "--family", "40", "--version", "1.0A",
                                        "--class", "1", "--model", "3", "--prog-version", "2.9.1",
                                        "--rate", "115200", "--fault", "refuse:5:16", "--fault",
                                        "split:2:30", "--expect", "x.dat", "--exit-after-update"});
    ASSERT_EQ(args.Error, "");
    EXPECT_EQ(args.Scenario.Adapter, "VarkonB");
    EXPECT_EQ(args.Scenario.Family, 40);
    // Version parts are read as hexadecimal, 0A being 10, and so is the byte of the refuse fault,
    // 0x16; the gap of the split fault is decimal 30.
    EXPECT_EQ(args.Scenario.VersionMinor, 0x0A);
    EXPECT_EQ(args.Scenario.DevModel, 3);
    EXPECT_EQ(args.Scenario.ProgVersion[1], 9);
    EXPECT_EQ(args.Scenario.StartRate(), cbr115200);
    ASSERT_EQ(args.Scenario.Faults.size(), 2u);
    EXPECT_EQ(args.Scenario.Faults[0].Byte, 0x16);
    EXPECT_EQ(args.Scenario.Faults[1].GapMs, 30u);
    EXPECT_TRUE(args.ExitAfterUpdate);
    EXPECT_EQ(args.ExpectFile, "x.dat");

    // Each entry breaks one rule: a missing value, a number beyond a byte, an unsupported rate, a
    // refuse byte not accepted, an unknown fault, a version of three parts, an unknown option, and
    // a name longer than the seven bytes of the reply.
    const std::vector<std::vector<std::string>> bad = {
        {"--family"}, {"--family", "300"}, {"--rate", "12345"}, {"--fault", "refuse:1:17"},
        {"--fault", "melt:1"}, {"--version", "1.2.3"}, {"--frobnicate"}, {"--adapter", "TooLongName"}};
    for (const auto& options : bad) EXPECT_NE(ParseSimArgs(options).Error, "") << options[0];
}

}  // namespace
}  // namespace kv
