// The framed packet protocol on the virtual pump, against a port that answers each request
// with a scripted reply.
#include "link/Dat_USBCOMProtocol.h"

#include "link/Crc16.h"
#include "platform/VirtualPump.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>

namespace kv {
namespace {

using TBytes = std::vector<uint8_t>;

// Answers the n-th Write with Replies[n] (none: silence), ReplyDelayMs later.
class TScriptedPort : public TSerialPort {
public:
    explicit TScriptedPort(TVirtualPump& pump) : FPump(pump) {}

    std::vector<std::optional<TBytes>> Replies;
    uint64_t ReplyDelayMs = 5;
    std::vector<TBytes> Written;
    std::vector<uint64_t> WrittenAtMs;

    void Open() override { FOpen = true; }
    void Close() override { FOpen = false; }
    bool IsOpen() const override { return FOpen; }
    int32_t Write(const void* buffer, int32_t count, uint8_t) override {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        Written.emplace_back(bytes, bytes + count);
        WrittenAtMs.push_back(FPump.Now());
        const size_t index = Written.size() - 1;
        if (index < Replies.size() && Replies[index]) Arrive(*Replies[index], ReplyDelayMs);
        return count;
    }
    void Arrive(TBytes bytes, uint64_t delayMs) {
        FPump.Post([this, bytes] { FInput.insert(FInput.end(), bytes.begin(), bytes.end()); },
                   delayMs);
    }
    int32_t Read(void* buffer, int32_t count, bool processMessages) override {
        if (processMessages) FPump.ProcessMessages();
        const size_t taken = std::min(FInput.size(), static_cast<size_t>(count));
        std::copy_n(FInput.begin(), taken, static_cast<uint8_t*>(buffer));
        FInput.erase(FInput.begin(), FInput.begin() + static_cast<std::ptrdiff_t>(taken));
        return static_cast<int32_t>(taken);
    }
    uint32_t InQueCount() override { return static_cast<uint32_t>(FInput.size()); }
    uint32_t OutQueCount() override { return 0; }
    void PurgeIn() override { FInput.clear(); }
    void PurgeOut() override {}
    TBaudRate BaudRate() const override { return cbr2400; }
    void SetBaudRate(TBaudRate) override {}
    uint8_t DeviceNumber() const override { return 1; }
    void SetDeviceNumber(uint8_t) override {}

private:
    TVirtualPump& FPump;
    bool FOpen = true;
    std::deque<uint8_t> FInput;
};

TBytes WithCrc(TBytes frame) {
    const uint16_t crc = Crc16(frame.data(), 0, frame.size());
    frame.push_back(static_cast<uint8_t>(crc));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    return frame;
}

// An identity reply: class 1, subtype 2, number 123, group 9, aux 7.5, program 2.9.1.
TBytes Identity(uint16_t number = 123, uint8_t group = 9, uint8_t v0 = 2, uint8_t v1 = 9,
                uint8_t v2 = 1) {
    return WithCrc({0x46, 19, 0, 0, 1, 2, static_cast<uint8_t>(number),
                    static_cast<uint8_t>(number >> 8), group, 0xA1, 0xB2, 7, 5, v0, v1, v2, 0xC3});
}

class FramedProtocol : public ::testing::Test {
protected:
    TVirtualPump Pump;
    TScriptedPort Port{Pump};
    TClassProt2Block Protocol{Port, Pump};
};

TEST_F(FramedProtocol, BuildsRequestFramesByteForByte) {
    struct TCase {
        std::vector<uint16_t> Route;
        TBytes Expected;
    };
    const TCase cases[] = {
        {{}, {0x46, 0x07, 0x00, 0x00, 0x09, 0x71, 0x17}},
        {{0x0102}, {0x46, 0x09, 0x00, 0x01, 0x01, 0x02, 0x09, 0x1C, 0x2F}},
    };
    for (const TCase& c : cases) {
        ASSERT_TRUE(Protocol.BuildFrame(c.Route, {}, cCmdIdentify));
        EXPECT_EQ(Protocol.Request(), c.Expected);
    }
}

TEST_F(FramedProtocol, RouteIsCutAt255AndOversizedFramesAreRefused) {
    ASSERT_TRUE(Protocol.BuildFrame(std::vector<uint16_t>(300, 0x0101), {}, 9));
    EXPECT_EQ(Protocol.Request()[3], 255);
    EXPECT_EQ(Protocol.Request().size(), 2 * 255 + 7u);

    EXPECT_TRUE(Protocol.BuildFrame({}, TBytes(65535 - 7, 0), 9));
    EXPECT_FALSE(Protocol.BuildFrame({}, TBytes(65535 - 6, 0), 9));
    EXPECT_TRUE(Protocol.Request().empty());
}

TEST_F(FramedProtocol, WriteBlockSendsTheFrameAndTakesTheAcknowledgement) {
    Port.Replies = {TBytes{0x46, 0x07, 0x00, 0x00, 0x00, 0x78, 0x17}};
    EXPECT_EQ(Protocol.WriteBlock(0x100, {0xAA, 0x55}, 500), prOk);
    ASSERT_EQ(Port.Written.size(), 1u);
    EXPECT_EQ(Port.Written[0], (TBytes{0x46, 0x0F, 0x00, 0x00, 0x0D, 0x02, 0x00, 0x00, 0x01,
                                       0x00, 0x00, 0xAA, 0x55, 0xCC, 0xD8}));
}

TEST_F(FramedProtocol, WriteBlockResultsAndRetries) {
    const TBytes ack = BuildStatusFrame(0, 0);
    TBytes badCrc = ack;
    badCrc[6] ^= 1;
    struct TCase {
        const char* Name;
        std::vector<std::optional<TBytes>> Replies;
        int32_t Result;
        size_t Writes;
    };
    const TCase cases[] = {
        {"silence", {}, prBadReply, 3},
        {"refused, class 1", {BuildStatusFrame(1, 1), BuildStatusFrame(1, 1), BuildStatusFrame(1, 1)}, prBadReply, 3},
        {"bad CRC every time", {badCrc, badCrc, badCrc}, prBadCrc, 3},
        {"bad CRC, then accepted", {badCrc, ack}, prOk, 2},
        {"a 5-byte reply, then accepted", {TBytes{0x46, 7, 0, 0, 0}, ack}, prOk, 2},
        {"wrong mark", {WithCrc({0x47, 7, 0, 0, 0}), ack}, prOk, 2},
    };
    for (const bool lineDriven : {false, true}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (lineDriven ? ", line-driven" : ""));
            TScriptedPort port(Pump);
            port.Replies = c.Replies;
            TClassProt2Block protocol(port, Pump);
            protocol.SetLineDriven(lineDriven);
            EXPECT_EQ(protocol.WriteBlock(0, {1, 2, 3}, 500), c.Result);
            EXPECT_EQ(port.Written.size(), c.Writes);
        }
    }
}

// The reply comes after the pre-wait, as a long frame's does at a slow rate: the line-driven
// write takes it within one step of its last byte; silence still costs every bound.
TEST_F(FramedProtocol, LineDrivenWriteWakesOnTheReplyAndKeepsItsBounds) {
    Port.ReplyDelayMs = 1233;
    Port.Replies = {BuildStatusFrame(0, 0)};
    Protocol.SetLineDriven(true);
    EXPECT_EQ(Protocol.WriteBlock(0, {1}, 500), prOk);
    EXPECT_LE(Pump.Now(), 1233u + 10u);

    TScriptedPort silent(Pump);
    TClassProt2Block protocol(silent, Pump);
    protocol.SetLineDriven(true);
    const uint64_t start = Pump.Now();
    EXPECT_EQ(protocol.WriteBlock(0, {1}, 500), prBadReply);
    EXPECT_EQ(silent.Written.size(), 3u);
    EXPECT_GE(Pump.Now() - start, 3 * (500u + 1000u));
}

TEST_F(FramedProtocol, WriteBlockPausesAfterABadCrc) {
    TBytes badCrc = BuildStatusFrame(0, 0);
    badCrc[5] ^= 1;
    for (const bool lineDriven : {false, true}) {
        TScriptedPort port(Pump);
        port.Replies = {badCrc, BuildStatusFrame(0, 0)};
        TClassProt2Block protocol(port, Pump);
        protocol.SetLineDriven(lineDriven);
        EXPECT_EQ(protocol.WriteBlock(0, {1}, 0), prOk);
        ASSERT_EQ(port.WrittenAtMs.size(), 2u);
        // The reply is taken once whole, then the 200 ms pause follows.
        EXPECT_GE(port.WrittenAtMs[1] - port.WrittenAtMs[0], 5u + 200u);
    }
}

TEST_F(FramedProtocol, WriteBlockRefusesDataThatDoesNotFitAFrame) {
    EXPECT_EQ(Protocol.WriteBlock(0, TBytes(65535 - 12, 0), 500), prBadReply);
    EXPECT_TRUE(Port.Written.empty());
}

TEST_F(FramedProtocol, IdentifyResults) {
    const TBytes identity = Identity();
    TBytes badCrc = identity;
    badCrc[18] ^= 1;
    TBytes wrongLength = identity;
    wrongLength[1] = 20;
    struct TCase {
        const char* Name;
        std::vector<std::optional<TBytes>> Replies;
        int32_t Result;
        size_t Writes;
        bool Filled = false;
    };
    const TCase cases[] = {
        {"three silent attempts", {}, prNoReply, 3},
        {"status class 1 code 2 stops at once", {TBytes{0x46, 0x07, 0x00, 0x01, 0x02, 0x7A, 0x16}}, prStatusCode2, 1},
        {"code 1", {BuildStatusFrame(1, 1)}, prStatusCode1, 1},
        {"code 3", {BuildStatusFrame(1, 3)}, prStatusCode3, 1},
        {"code 4", {BuildStatusFrame(1, 4)}, prStatusCode4, 1},
        {"class 0 on every attempt", {BuildStatusFrame(0, 0), BuildStatusFrame(0, 0), BuildStatusFrame(0, 0)}, prOk, 3},
        {"a 5-byte reply", {TBytes{0x46, 5, 0, 1, 2}, TBytes{0x46, 5, 0, 1, 2}, TBytes{0x46, 5, 0, 1, 2}}, prBadReply, 3},
        {"class 1 with code 9", {BuildStatusFrame(1, 9), BuildStatusFrame(1, 9), BuildStatusFrame(1, 9)}, prBadReply, 3},
        {"identity with a bad CRC", {badCrc, badCrc, badCrc}, prBadCrc, 3},
        {"identity with a wrong length field", {wrongLength, wrongLength, wrongLength}, prBadReply, 3},
        {"silence, then the identity", {std::nullopt, identity}, prOk, 2, true},
        {"a 40-byte reply", {TBytes(40, 0x46), TBytes(40, 0x46), TBytes(40, 0x46)}, prBadReply, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScriptedPort port(Pump);
        port.Replies = c.Replies;
        TClassProt2Block protocol(port, Pump);
        TrecDeviceID id;
        id.IdText = "stale";
        EXPECT_EQ(protocol.Identify(id, 0), c.Result);
        EXPECT_EQ(port.Written.size(), c.Writes);
        EXPECT_EQ(id.IdText.empty(), !c.Filled);
        EXPECT_LE(protocol.Reply().size(), cIdentityReplySize);
    }
}

TEST_F(FramedProtocol, IdentifyFillsTheRecord) {
    Port.Replies = {Identity()};
    TrecDeviceID id;
    ASSERT_EQ(Protocol.Identify(id, 0), prOk);
    EXPECT_EQ(id.DevType, 1);
    EXPECT_EQ(id.DevSubType, 2);
    EXPECT_EQ(id.IdText, "0102090123");
    EXPECT_EQ(id.IdGroup3Text, "09");
    EXPECT_EQ(id.InfoA, 0xA1);
    EXPECT_EQ(id.InfoB, 0xB2);
    EXPECT_EQ(id.AuxVersion, "07.05");
    EXPECT_EQ(id.ProgVersion, "2.09.01");
    EXPECT_EQ(id.InfoC, 0xC3);
}

TEST_F(FramedProtocol, IdentityTextsClampAndPad) {
    struct TCase {
        uint16_t Number;
        uint8_t Group, V0, V1, V2;
        const char* IdText;
        const char* Group3;
        const char* Version;
    };
    const TCase cases[] = {
        {0x2710, 9, 2, 9, 1, "0102099999", "09", "2.09.01"},
        {123, 150, 2, 9, 1, "0102990123", "99", "2.09.01"},
        {65535, 255, 0, 5, 7, "0102999999", "99", "0.05.07"},
        {7, 0, 12, 34, 56, "0102000007", "00", "12.34.56"},
    };
    for (const TCase& c : cases) {
        const TBytes reply = Identity(c.Number, c.Group, c.V0, c.V1, c.V2);
        std::array<uint8_t, cIdentityReplySize> bytes;
        std::copy(reply.begin(), reply.end(), bytes.begin());
        const TrecDeviceID id = DecodeIdentity(bytes);
        EXPECT_EQ(id.IdText, c.IdText);
        EXPECT_EQ(id.IdGroup3Text, c.Group3);
        EXPECT_EQ(id.ProgVersion, c.Version);
    }
}

TEST_F(FramedProtocol, IdentifyRoutesToANonZeroAddress) {
    TrecDeviceID id;
    Protocol.Identify(id, 0x0102);
    ASSERT_FALSE(Port.Written.empty());
    EXPECT_EQ(Port.Written[0], (TBytes{0x46, 0x09, 0x00, 0x01, 0x01, 0x02, 0x09, 0x1C, 0x2F}));
}

TEST_F(FramedProtocol, CollectReplyJoinsPartsUntilASecondOfSilence) {
    const TBytes identity = Identity();
    struct TCase {
        uint64_t GapMs;
        uint32_t Collected;
    };
    for (const auto& [c, lineDriven] : {std::pair{TCase{800, 19}, false}, {TCase{1300, 10}, false},
                                        {TCase{800, 19}, true}, {TCase{1300, 10}, true}}) {
        TScriptedPort port(Pump);
        TClassProt2Block protocol(port, Pump);
        protocol.SetLineDriven(lineDriven);
        port.Arrive({identity.begin(), identity.begin() + 10}, 5);
        port.Arrive({identity.begin() + 10, identity.end()}, 5 + c.GapMs);
        uint8_t buffer[cIdentityReplySize] = {};
        EXPECT_EQ(protocol.CollectReply(buffer, cIdentityReplySize), c.Collected);
        EXPECT_TRUE(std::equal(buffer, buffer + c.Collected, identity.begin()));
        Pump.RunUntilIdle();
    }
}

}  // namespace
}  // namespace kv
