// The run's spine against a scripted line: starting, time-outs, Cancel, the close request, Exit,
// and handlers that let messages run (ticks, clicks and closes inside them).
#include "tests/app/EngineFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kv::test {
namespace {

const char* const cUpdated = "Версия устройства успешно обновлена.";
const char* const cNoReply = "Устройство не отвечает на запросы.";

TBytes NameBytes(const char* name) { return TBytes(name, name + 7); }

// An adapter and device that answer like the real pair, unless Mute says a write goes
// unanswered.
struct TScriptDevice {
    TScriptPort& Port;
    std::string Name = "Varkon2";
    TBytes Ident{0, 0, 0, 6, 0x01, 0x05, 0, 0};
    uint64_t DelayMs = 5;
    std::function<bool(const TBytes&)> Mute = [](const TBytes&) { return false; };

    void operator()(const TBytes& w) {
        if (w.empty() || Mute(w)) return;
        if (w == TBytes{0x55}) Port.Reply(NameBytes(Name.c_str()), DelayMs);
        else if (w == TBytes{0x88, 0x80}) Port.Reply(Ident, DelayMs);
        else Port.Reply({0x06}, DelayMs);
    }
};

// Kind 0 ("Тарис-ИС-1", family 6), a 3-block image of version 1.07, on a scripted line.
class UpdateControl : public testing::Test {
protected:
    void SetUp() override {
        Rig.Script().Respond = [this](const TBytes& w) { Device(w); };
        Rig.SelectKind(0);
        Rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(3 * 256));
    }
    TScriptPort& Port() { return Rig.Script(); }
    TUpdateEngine& Engine() { return Rig.Engine(); }
    // The bytes of every write made while the port was open, joined, blocks left out.
    TBytes Commands() {
        TBytes bytes;
        for (const auto& w : Port().Writes)
            if (w.Open && w.Bytes.size() <= 2) bytes.insert(bytes.end(), w.Bytes.begin(), w.Bytes.end());
        return bytes;
    }
    void RunToDecision() {
        Engine().WriteButtonClick();
        ASSERT_TRUE(Rig.Pump.RunUntil([&] { return Rig.Controls().WriteButton.Enabled; }, 10000));
        ASSERT_EQ(Engine().State(), usIdentify);
    }
    void ExpectIdleLook() {
        const TMainControls& c = Rig.Controls();
        EXPECT_EQ(Engine().State(), usIdle);
        EXPECT_TRUE(c.MainPanel.Enabled);
        EXPECT_TRUE(c.WriteButton.Enabled);
        EXPECT_EQ(c.WriteButton.Caption, "Записать");
        EXPECT_FALSE(c.CancelButton.Visible);
        EXPECT_FALSE(c.ProgressBar.Visible);
        EXPECT_EQ(c.ORPUVerLabel, "0.00");
        EXPECT_FALSE(Port().IsOpen());
        EXPECT_EQ(Port().BaudRate(), cbr2400);
        EXPECT_TRUE(Engine().ReceiveIdle());
    }

    TEngineRig Rig;
    TScriptDevice Device{Rig.Script()};
};

TEST_F(UpdateControl, NothingStartsWithoutAUsableFile) {
    // No name: nothing at all.
    Rig.Engine().SetFileNameText("");
    Engine().WriteButtonClick();
    EXPECT_TRUE(Rig.Controls().MainPanel.Enabled);
    EXPECT_TRUE(Port().Writes.empty());

    // A file that went bad since it was chosen: refused at the Write command, name cleared.
    Rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(3 * 256));
    std::filesystem::remove(Rig.Controls().FileNameEdit);
    Engine().WriteButtonClick();
    EXPECT_EQ(Rig.Boxes.Texts(), std::vector<std::string>{"Ошибка открытия файла."});
    EXPECT_EQ(Rig.Controls().FileNameEdit, "");
    ASSERT_TRUE(Rig.RunToIdle(1000));
    EXPECT_TRUE(Port().Writes.empty());
    ExpectIdleLook();

    // An image without one whole 256-byte block: refused before anything is sent.
    Rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(255));
    EXPECT_EQ(Engine().BlockCount(), 0);
    Engine().WriteButtonClick();
    EXPECT_EQ(Rig.Boxes.Texts().back(), "Неверная длина файла.");
    ASSERT_TRUE(Rig.RunToIdle(1000));
    EXPECT_TRUE(Port().Writes.empty());
    ExpectIdleLook();
}

TEST_F(UpdateControl, NoAdapterWakesAtEachRateThenGivesUp) {
    Device.Mute = [](const TBytes&) { return true; };
    struct TCase {
        int RateItem;
        std::vector<std::pair<uint64_t, TBaudRate>> Wakes;  // time after the click, rate
    };
    const TCase cases[] = {{0, {{0, cbr2400}}}, {3, {{0, cbr2400}, {2000, cbr19200}}}};
    for (const auto& c : cases) {
        Port().Writes.clear();
        Rig.Boxes.Boxes.clear();
        Rig.SelectRateItem(c.RateItem);
        const uint64_t start = Rig.Pump.Now();
        Engine().WriteButtonClick();
        ASSERT_TRUE(Rig.RunToIdle());
        ASSERT_EQ(Port().Writes.size(), c.Wakes.size());
        for (size_t i = 0; i < c.Wakes.size(); ++i) {
            EXPECT_EQ(Port().Writes[i].Bytes, TBytes{0x55});
            EXPECT_EQ(Port().Writes[i].AtMs - start, c.Wakes[i].first);
            EXPECT_EQ(Port().Writes[i].Rate, c.Wakes[i].second);
        }
        ASSERT_EQ(Rig.Boxes.Boxes.size(), 1u);
        EXPECT_EQ(Rig.Boxes.Boxes[0].Text, "Адаптер не обнаружен.");
        EXPECT_EQ(Rig.Boxes.Boxes[0].AtMs - start, 2000 * c.Wakes.size());
        ExpectIdleLook();
        EXPECT_FALSE(Rig.View.Closed);
    }
}

// Each silent step: the box, the state it came in, and how the run then ends.
TEST_F(UpdateControl, EveryTimeOutOfTheConversation) {
    struct TCase {
        int RateItem;
        TBytes MutedWrite;
        const char* Text;
        TUpdateState State;
        uint64_t TimeOutMs;
        TBytes Commands;  // the whole conversation, the sign-off included
    };
    const TCase cases[] = {
        {3, {0x53}, "Неизвестная ошибка.", usBaudSwitch, 100, {0x55, 0x53, 0x57, 0x57}},
        {0, {0x61}, "Адаптер не отвечает на запросы.", usDeviceType, 3000, {0x55, 0x61, 0x57, 0x57}},
        {0, {0x88, 0x80}, cNoReply, usIdentify, 2000, {0x55, 0x61, 0x88, 0x80, 0x57, 0x57}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        Port().Writes.clear();
        Rig.Boxes.Boxes.clear();
        Rig.SelectRateItem(c.RateItem);
        Device.Mute = [&](const TBytes& w) { return w == c.MutedWrite; };
        uint64_t sentAt = 0;
        TUpdateState stateAtBox = usIdle;
        Rig.Boxes.OnBox = [&](const TMessageBoxRequest&) { stateAtBox = Engine().State(); };
        Engine().WriteButtonClick();
        ASSERT_TRUE(Rig.RunToIdle());
        for (const auto& w : Port().Writes)
            if (w.Bytes == c.MutedWrite) sentAt = w.AtMs;
        ASSERT_EQ(Rig.Boxes.Boxes.size(), 1u);
        EXPECT_EQ(Rig.Boxes.Boxes[0].Text, c.Text);
        EXPECT_EQ(Rig.Boxes.Boxes[0].AtMs - sentAt, c.TimeOutMs);
        EXPECT_EQ(stateAtBox, c.State);
        EXPECT_EQ(Commands(), c.Commands);
        ExpectIdleLook();
    }
    Rig.Boxes.OnBox = nullptr;
}

TEST_F(UpdateControl, SilentDeviceWhileWritingWaitsForTheOperator) {
    RunToDecision();
    Device.Mute = [](const TBytes& w) { return w.size() == 258; };
    Engine().WriteButtonClick();
    ASSERT_TRUE(Rig.Pump.RunUntil([&] { return !Rig.Boxes.Boxes.empty(); }, 5000));
    EXPECT_EQ(Rig.Boxes.Texts(), std::vector<std::string>{cNoReply});
    EXPECT_EQ(Engine().State(), usSignOff);  // purged, nothing sent, no time-out
    EXPECT_EQ(Port().PurgeOutCount, 1);
    EXPECT_FALSE(Engine().TimeOut().Enabled());
    Rig.Pump.AdvanceBy(60000);
    EXPECT_EQ(Engine().State(), usSignOff);
    Engine().CancelButtonClick();  // the operator ends the wait: reset
    EXPECT_EQ(Port().Writes.back().Bytes, TBytes{0x57});
    ASSERT_TRUE(Rig.RunToIdle());
    ExpectIdleLook();
}

TEST_F(UpdateControl, CancelInEachState) {
    // Identified: one reset command; its reply is purged with whatever came behind it.
    RunToDecision();
    const size_t before = Port().Writes.size();
    const int purgedBefore = Port().PurgeInCount;
    Engine().CancelButtonClick();
    EXPECT_EQ(Engine().State(), usReset);
    ASSERT_EQ(Port().Writes.size(), before + 1);
    EXPECT_EQ(Port().Writes.back().Bytes, TBytes{0x57});
    ASSERT_TRUE(Rig.RunToIdle());
    EXPECT_EQ(Port().PurgeInCount, purgedBefore + 1);
    ExpectIdleLook();

    // Writing: queues purged, nothing sent, the run waits for the device's next byte.
    RunToDecision();
    Device.Mute = [](const TBytes& w) { return w.size() == 258; };
    Engine().WriteButtonClick();
    ASSERT_EQ(Engine().State(), usWriteBlock);
    const size_t writing = Port().Writes.size();
    const int purgedIn = Port().PurgeInCount;
    Engine().CancelButtonClick();
    EXPECT_EQ(Engine().State(), usSignOff);
    EXPECT_EQ(Port().Writes.size(), writing);
    EXPECT_EQ(Port().PurgeInCount, purgedIn + 1);
    EXPECT_EQ(Port().PurgeOutCount, 1);
    EXPECT_FALSE(Engine().TimeOut().Enabled());
    Port().Reply({0x06});  // the device speaks again: sign-off answered, reset follows
    ASSERT_TRUE(Rig.RunToIdle());
    EXPECT_EQ(Port().Writes.back().Bytes, TBytes{0x57});
    EXPECT_EQ(Rig.Controls().ProgressPosition, 1u);  // the reset is no block
    ExpectIdleLook();
    EXPECT_TRUE(Rig.Boxes.Boxes.empty());
}

TEST_F(UpdateControl, CloseRequestSignsOffFirstThenCloses) {
    RunToDecision();
    Engine().CancelButtonClick();  // not yet: first a plain close in the middle of a run
    ASSERT_TRUE(Rig.RunToIdle());
    RunToDecision();
    EXPECT_FALSE(Engine().KRFormCloseQuery());
    EXPECT_TRUE(Engine().CloseRequest());
    EXPECT_EQ(Engine().State(), usReset);
    ASSERT_TRUE(Rig.RunToIdle());
    EXPECT_TRUE(Rig.View.Closed);  // the wind-up asked again, and was allowed

    // After a finished run: the reset goes to the closed port, the window closes after its
    // time-out and the wind-up; a second request closes at once.
    TEngineRig rig;
    rig.SelectKind(0);
    ASSERT_TRUE(rig.Engine().CloseRequest());  // a fresh window closes at once
    rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(256));
    rig.Engine().WriteButtonClick();  // silent line: "Адаптер не обнаружен."
    ASSERT_TRUE(rig.RunToIdle());
    const uint64_t asked = rig.Pump.Now();
    EXPECT_FALSE(rig.Engine().KRFormCloseQuery());
    EXPECT_FALSE(rig.Script().Writes.back().Open);
    EXPECT_EQ(rig.Script().Writes.back().Bytes, TBytes{0x57});
    ASSERT_TRUE(rig.Pump.RunUntil([&] { return rig.View.Closed; }, 5000));
    EXPECT_EQ(rig.Pump.Now() - asked, 1200u);
    EXPECT_TRUE(rig.Engine().KRFormCloseQuery());
}

// A block's time-out that expires while the handler settles on the block's late acknowledgement
// purges it: the sign-off state then finds nothing to read and polls four times, each pause set
// by the line rate.
TEST_F(UpdateControl, ReplyReadingPollsByLineRate) {
    const std::pair<int, uint64_t> cases[] = {{0, 50}, {3, 30}, {4, 25}};  // rate item, poll ms
    constexpr uint64_t cLateAckMs = 2500 - 20;  // the block's time-out is 2500 ms
    for (const auto& [rateItem, pollMs] : cases) {
        SCOPED_TRACE(rateItem);
        Rig.SelectRateItem(rateItem);
        RunToDecision();
        Device.Mute = [&](const TBytes& w) {
            if (w.size() != 258) return false;
            Port().Reply({0x06}, cLateAckMs);
            return true;
        };
        Engine().WriteButtonClick();
        const uint64_t ackAt = Port().Writes.back().AtMs + cLateAckMs;
        ASSERT_TRUE(Rig.Pump.RunUntil([&] { return Engine().WindUpPending(); }, 5000));
        EXPECT_EQ(Rig.Pump.Now() - ackAt, 50 + 4 * pollMs);
        Device.Mute = [](const TBytes&) { return false; };
        ASSERT_TRUE(Rig.RunToIdle());
    }
}

// The acknowledgement of a block is awaited 2500 ms after a frame (258 or 260 bytes) and
// 4500 ms after a block packet.
TEST(UpdateAckTimeOut, ByBlockShape) {
    struct TCase {
        int Kind;
        uint8_t Family;
        size_t BlockSize;
        uint64_t TimeOutMs;
    };
    const TCase cases[] = {{0, 6, 258, 2500}, {9, 17, 260, 2500}, {19, 40, 2057, 4500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        TEngineRig rig;
        rig.SetKind(c.Kind);
        rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(2048));
        rig.Script().Respond = [&](const TBytes& w) {
            if (w == TBytes{0x55}) rig.Script().Reply(NameBytes("Varkon+"), 5);
            if (w == TBytes{0x88, 0x80} || w == TBytes{0x02})
                rig.Script().Reply({0, 0, 0, c.Family, 0x01, 0x05, 0, 0}, 5);
        };
        rig.Engine().WriteButtonClick();
        if (c.Family == 17) rig.Script().Reply({0x01}, 300);
        ASSERT_TRUE(rig.Pump.RunUntil([&] { return rig.Controls().WriteButton.Enabled; }, 10000));
        rig.Engine().WriteButtonClick();
        ASSERT_TRUE(rig.Pump.RunUntil([&] { return !rig.Boxes.Boxes.empty(); }, 10000));
        const auto& block = rig.Script().Writes.back();
        EXPECT_EQ(block.Bytes.size(), c.BlockSize);
        EXPECT_EQ(rig.Boxes.Boxes[0].Text, cNoReply);
        EXPECT_EQ(rig.Boxes.Boxes[0].AtMs - block.AtMs, c.TimeOutMs);
    }
}

TEST_F(UpdateControl, ExitEndsWithoutAWordToTheDevice) {
    RunToDecision();
    const size_t before = Port().Writes.size();
    Engine().ExitButtonClick();
    EXPECT_TRUE(Rig.View.Terminated);
    EXPECT_TRUE(Rig.View.Closed);
    EXPECT_EQ(Port().Writes.size(), before);
}

TEST_F(UpdateControl, LabelClickWindsUp) {
    RunToDecision();
    Engine().LMDLabel4Click();
    Rig.Pump.AdvanceBy(200);
    ExpectIdleLook();
}

// "Записать" while the run before still winds up: the new run goes its whole way, from block 0.
TEST_F(UpdateControl, StartingARunCancelsAPendingWindUp) {
    const std::pair<const char*, std::function<void()>> endings[] = {
        {"label click", [&] { Engine().LMDLabel4Click(); }},
        {"run just ended",
         [&] {
             RunToDecision();
             Engine().WriteButtonClick();
             ASSERT_TRUE(Rig.Pump.RunUntil([&] { return Engine().WindUpPending(); }, 10000));
         }},
    };
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        end();
        ASSERT_TRUE(Engine().WindUpPending());
        Rig.Boxes.Boxes.clear();
        const size_t before = Port().Writes.size();
        Engine().WriteButtonClick();
        EXPECT_FALSE(Engine().WindUpPending());
        ASSERT_TRUE(Rig.Pump.RunUntil([&] { return Rig.Controls().WriteButton.Enabled; }, 10000));
        Engine().WriteButtonClick();
        ASSERT_TRUE(Rig.RunToIdle());
        EXPECT_EQ(Rig.Boxes.Texts(), std::vector<std::string>{cUpdated});
        std::vector<uint8_t> blocks;
        for (size_t i = before; i < Port().Writes.size(); ++i)
            if (Port().Writes[i].Bytes.size() == 258) blocks.push_back(Port().Writes[i].Bytes[1]);
        EXPECT_EQ(blocks, (std::vector<uint8_t>{0, 1, 2}));
        ExpectIdleLook();
    }
}

TEST_F(UpdateControl, WakeReplyInTwoPartsIsReadWhole) {
    Device.Mute = [](const TBytes& w) { return w == TBytes{0x55}; };
    Engine().WriteButtonClick();
    Port().Reply({'V', 'a', 'r', 'k'}, 10);
    Rig.Pump.AdvanceBy(200);
    EXPECT_EQ(Engine().State(), usWake);
    EXPECT_EQ(Port().InQueCount(), 4u);  // left queued for the next event
    Port().Reply({'o', 'n', '2'}, 10);
    ASSERT_TRUE(Rig.Pump.RunUntil([&] { return Rig.Controls().WriteButton.Enabled; }, 5000));
    EXPECT_EQ(Engine().AdapterType(), 1);
    EXPECT_EQ(Engine().State(), usIdentify);
}

// The settle wait before a reply is read: prescribed in the default mode; in the fast mode only
// for a reply not yet whole (here the wake reply in parts of 4 and 3 bytes, 10 ms apart).
TEST_F(UpdateControl, FastRepliesSettleOnlyOnAPartReply) {
    struct TCase {
        bool Fast;
        bool Split;
        uint64_t NextCommandMs;  // after the reply's first byte
    };
    const TCase cases[] = {{false, false, 50}, {false, true, 100}, {true, false, 0}, {true, true, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Fast) + std::to_string(c.Split));
        Port().Writes.clear();
        Engine().SetFastReplies(c.Fast);
        const TBytes name = NameBytes("Varkon2");
        Device.Mute = [&](const TBytes& w) {
            if (w != TBytes{0x55}) return false;
            if (!c.Split) Port().Reply(name, 5);
            else {
                Port().Reply({name.begin(), name.begin() + 4}, 5);
                Port().Reply({name.begin() + 4, name.end()}, 15);
            }
            return true;
        };
        Engine().WriteButtonClick();
        ASSERT_TRUE(Rig.Pump.RunUntil([&] { return Rig.Controls().WriteButton.Enabled; }, 5000));
        ASSERT_GE(Port().Writes.size(), 2u);
        EXPECT_EQ(Port().Writes[1].Bytes, TBytes{0x61});
        EXPECT_EQ(Port().Writes[1].AtMs - Port().Writes[0].AtMs - 5, c.NextCommandMs);
        Engine().CancelButtonClick();
        ASSERT_TRUE(Rig.RunToIdle());
    }
}

// The success box stays open for a second while a wind-up is scheduled: the wind-up waits for
// the handler, then comes at the first tick after it.
TEST_F(UpdateControl, WindUpWaitsForTheReceiveHandler) {
    RunToDecision();
    bool openInBox = false;
    TUpdateState stateInBox = usIdle;
    uint64_t boxClosedAt = 0;
    Rig.Boxes.OnBox = [&](const TMessageBoxRequest&) {
        Engine().LMDLabel4Click();
        Rig.Pump.AdvanceBy(1000);
        openInBox = Port().IsOpen();
        stateInBox = Engine().State();
        EXPECT_FALSE(Engine().ReceiveIdle());
        boxClosedAt = Rig.Pump.Now();
    };
    Engine().WriteButtonClick();
    ASSERT_TRUE(Rig.RunToIdle());
    EXPECT_EQ(Rig.Boxes.Texts(), std::vector<std::string>{cUpdated});
    EXPECT_TRUE(openInBox);
    EXPECT_EQ(stateInBox, usFinish);
    EXPECT_LE(Rig.Pump.Now() - boxClosedAt, 200u);
    ExpectIdleLook();
}

// The identification comes just before its time-out: the time-out fires inside the handler's
// first wait, and the run still ends cleanly.
TEST_F(UpdateControl, TimeOutInsideTheHandlersWait) {
    Device.Mute = [&](const TBytes& w) {
        if (w != TBytes{0x88, 0x80}) return false;
        Port().Reply(Device.Ident, 1990);
        return true;
    };
    Engine().WriteButtonClick();
    ASSERT_TRUE(Rig.RunToIdle());
    EXPECT_EQ(Rig.Boxes.Texts(), std::vector<std::string>{cNoReply});
    ExpectIdleLook();
}

// The adapter's name arrives just before the wake's time-out, which fires inside the handler's
// first wait: "Адаптер не обнаружен." and a wind-up, while the handler still sends its next
// command. The wind-up leaves nothing of that command running: no second box follows.
TEST_F(UpdateControl, LateWakeReplyEndsInOneBox) {
    Device.Mute = [&](const TBytes& w) {
        if (w == TBytes{0x55}) Port().Reply(NameBytes("Varkon2"), 1990);
        return true;  // and the device-type command stays unanswered
    };
    Engine().WriteButtonClick();
    ASSERT_TRUE(Rig.RunToIdle());
    Rig.Pump.AdvanceBy(10000);
    EXPECT_EQ(Rig.Boxes.Texts(), std::vector<std::string>{"Адаптер не обнаружен."});
    ExpectIdleLook();
}

// Cancel while the line-rate switch is pending: the reset ends the run, the switch does not
// reopen the port and talk on.
TEST_F(UpdateControl, CancelBeforeTheRateSwitch) {
    Rig.SelectRateItem(3);
    Engine().WriteButtonClick();
    ASSERT_TRUE(Rig.Pump.RunUntil([&] { return Engine().BaudRateTimerPending(); }, 5000));
    Engine().CancelButtonClick();
    ASSERT_TRUE(Rig.RunToIdle());
    Rig.Pump.AdvanceBy(5000);
    EXPECT_EQ(Commands(), (TBytes{0x55, 0x53, 0x57}));
    EXPECT_TRUE(Rig.Boxes.Boxes.empty());
    ExpectIdleLook();
}

// The adapter refuses the device type; the reply to the sign-off decides whether the reset
// follows (only 0x06 and 0x15 ask for it).
TEST_F(UpdateControl, DeviceTypeRefusedThenSignOff) {
    const std::pair<uint8_t, TBytes> cases[] = {
        {0x06, {0x55, 0x61, 0x57, 0x57}},
        {0x15, {0x55, 0x61, 0x57, 0x57}},
        {0x16, {0x55, 0x61, 0x57}},
        {0x42, {0x55, 0x61, 0x57}},
    };
    for (const auto& [signOffReply, commands] : cases) {
        SCOPED_TRACE(int(signOffReply));
        Port().Writes.clear();
        Rig.Boxes.Boxes.clear();
        bool signedOff = false;
        Device.Mute = [&](const TBytes& w) {
            if (w == TBytes{0x61}) Port().Reply({0x15});
            else if (w == TBytes{0x57} && !signedOff) Port().Reply({signOffReply});
            else return false;
            signedOff = w == TBytes{0x57};
            return true;
        };
        Engine().WriteButtonClick();
        ASSERT_TRUE(Rig.RunToIdle());
        EXPECT_EQ(Rig.Boxes.Texts(), std::vector<std::string>{"Тип устройства не установлен."});
        EXPECT_EQ(Commands(), commands);
        ExpectIdleLook();
    }
}

TEST_F(UpdateControl, ExitInsideAHandlerClosesAfterIt) {
    RunToDecision();
    bool closedInBox = true;
    Rig.Boxes.OnBox = [&](const TMessageBoxRequest&) {
        Engine().ExitButtonClick();
        closedInBox = Rig.View.Closed;
    };
    Engine().WriteButtonClick();
    ASSERT_TRUE(Rig.Pump.RunUntil([&] { return Rig.View.Closed; }, 10000));
    EXPECT_FALSE(closedInBox);
    EXPECT_TRUE(Rig.View.Terminated);
    EXPECT_TRUE(Engine().ReceiveIdle());
    EXPECT_EQ(Engine().HandlerDepth(), 0);
}

TEST_F(UpdateControl, PortThatCannotDeliverDoesNotHoldTheHandler) {
    Device.Mute = [&](const TBytes& w) {
        if (w == TBytes{0x55}) Port().Stuck = true;
        return false;
    };
    Engine().WriteButtonClick();
    ASSERT_TRUE(Rig.RunToIdle());
    EXPECT_EQ(Rig.Boxes.Texts(), std::vector<std::string>{"Неизвестный тип адаптера: "});
}

// The model changes under an identified run (a controlling program may do that): the block
// count of the old family no longer fits the image. Every packet still copies only the image
// bytes there are and never more than a packet holds.
TEST_F(UpdateControl, BlockCountThatDoesNotFitTheImage) {
    RunToDecision();
    ASSERT_EQ(Engine().BlockCount(), 3);
    Rig.SetKind(19);  // family 40: 2048-byte packets, but 3 blocks of a 768-byte image
    const size_t before = Port().Writes.size();
    Engine().WriteButtonClick();
    ASSERT_TRUE(Rig.RunToIdle());
    std::vector<TBytes> packets;
    for (size_t i = before; i < Port().Writes.size(); ++i)
        if (Port().Writes[i].Bytes.size() > 2) packets.push_back(Port().Writes[i].Bytes);
    ASSERT_EQ(packets.size(), 3u);
    for (const TBytes& p : packets) ASSERT_EQ(p.size(), 2057u);
    EXPECT_TRUE(std::equal(Rig.Data.begin(), Rig.Data.end(), packets[0].begin() + 7));
    EXPECT_TRUE(std::all_of(packets[0].begin() + 7 + 768, packets[0].end() - 2,
                            [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(packets[2].begin() + 7, packets[2].end() - 2,
                            [](uint8_t b) { return b == 0; }));
}

TEST_F(UpdateControl, DestroyedEngineIsCalledByNothing) {
    RunToDecision();
    Engine().CancelButtonClick();  // reset sent, time-out running, reply on its way
    Engine().LMDLabel4Click();     // and a wind-up scheduled
    Rig.DestroyEngine();
    Rig.Pump.AdvanceBy(5000);      // nothing may reach the destroyed engine
    EXPECT_FALSE(Port().OnRxD);
    EXPECT_FALSE(Port().OnTxD);
}

}  // namespace
}  // namespace kv::test
