#include "link/CommConfig.h"

#include <gtest/gtest.h>

#include <string>

using namespace kv;

TEST(CommConfig, FlagWordPerFlowControl) {
    struct TCase {
        TFlowControl Flow;
        TCommOptions Options;
        TParity Parity;
        THostClass Host;
        uint32_t Flags;
    };
    const TCase cases[] = {
        {fcNone, {}, paEven, hcOther, 0x1013},  // the main window's port
        {fcNone, {}, paNone, hcOther, 0x1011},
        {fcSoft, {}, paNone, hcOther, 0x1311},
        {fcHard, {}, paNone, hcNTFamily, 0x1015},
        {fcHard, {}, paNone, hcOther, 0x202D},
        {fcHard, {}, paOdd, hcOther, 0x202F},
        {fcUser, {coParityCheck}, paNone, hcOther, 0x0003},
        {fcUser, {}, paEven, hcOther, 0x0001},  // DTR and RTS disabled; parity not added
        {fcUser,
         {coParityCheck, coOutxCtsFlow, coOutxDsrFlow, coDtrControl, coDsrSensitivity,
          coIgnoreXOff, coOutX, coInX, coErrorChar, coNullStrip, coRtsControl, coAbortOnError},
         paNone, hcOther, 0x6FEF},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DcbFlags(c.Flow, c.Options, c.Parity, c.Host), c.Flags)
            << "flow " << int(c.Flow) << " parity " << int(c.Parity);
}

TEST(CommConfig, ControlBlockCarriesTheSettings) {
    TLineSettings s;
    s.BaudRate = cbr115200;
    s.Parity = paEven;
    s.Databits = da7;
    s.Stopbits = sb20;
    s.FlowControl = fcNone;
    s.ReadBufSize = 4096;
    s.XonChar = 0x11;
    s.XoffChar = 0x13;
    const TDcb dcb = MakeDcb(s, hcOther);
    EXPECT_EQ(dcb.BaudRate, 115200u);
    EXPECT_EQ(dcb.Flags, 0x1013u);
    EXPECT_EQ(dcb.XonLim, 1024);
    EXPECT_EQ(dcb.XoffLim, 3072);
    EXPECT_EQ(dcb.ByteSize, 7);
    EXPECT_EQ(dcb.Parity, 2);
    EXPECT_EQ(dcb.StopBits, 2);
    EXPECT_EQ(dcb.XonChar, 0x11);
    EXPECT_EQ(dcb.XoffChar, 0x13);
}

TEST(CommConfig, TimeoutsTable) {
    struct TCase {
        uint32_t Chars;
        TCommTimeouts Expected;
    };
    const TCase cases[] = {
        {250, {250, 375, 45000, 375, 45000}},
        {1, {1, 1, 120, 1, 120}},
        {0, {MaxDword, MaxDword, 1500, 10, 1000}},
    };
    for (const TCase& c : cases) {
        const TCommTimeouts t = MakeCommTimeouts(c.Chars);
        EXPECT_EQ(t.ReadIntervalTimeout, c.Expected.ReadIntervalTimeout) << c.Chars;
        EXPECT_EQ(t.ReadTotalTimeoutMultiplier, c.Expected.ReadTotalTimeoutMultiplier) << c.Chars;
        EXPECT_EQ(t.ReadTotalTimeoutConstant, c.Expected.ReadTotalTimeoutConstant) << c.Chars;
        EXPECT_EQ(t.WriteTotalTimeoutMultiplier, c.Expected.WriteTotalTimeoutMultiplier) << c.Chars;
        EXPECT_EQ(t.WriteTotalTimeoutConstant, c.Expected.WriteTotalTimeoutConstant) << c.Chars;
    }
}

TEST(CommConfig, ReadPlanFollowsTheTimeouts) {
    const TReadPlan first = MakeReadPlan(MakeCommTimeouts(0), 32);
    EXPECT_TRUE(first.FirstByteOnly);
    EXPECT_EQ(first.TotalMs, 1500u);

    const TReadPlan timed = MakeReadPlan(MakeCommTimeouts(250), 10);
    EXPECT_FALSE(timed.FirstByteOnly);
    EXPECT_EQ(timed.TotalMs, 375u * 10 + 45000);
    EXPECT_EQ(timed.IntervalMs, 250u);

    // A huge count must not wrap the total into a short wait.
    const TReadPlan huge = MakeReadPlan(MakeCommTimeouts(0xFFFFFF), INT32_MAX);
    EXPECT_GT(huge.TotalMs, 0xFFFFFFu);
}

TEST(CommConfig, ErrorTextOnlyForASingleFlag) {
    EXPECT_STREQ(CommErrorText(0x0002), "Буфер переполнен. Cимвол потерян");
    EXPECT_NE(std::string(CommErrorText(0x0002)).find('C'), std::string::npos);  // Latin C
    EXPECT_EQ(CommErrorText(0x0003), nullptr);
    EXPECT_EQ(CommErrorText(0), nullptr);
    EXPECT_EQ(CommErrorText(0x0020), nullptr);
    const uint32_t singles[] = {0x0001, 0x0004, 0x0008, 0x0010, 0x0100,
                                0x0200, 0x0400, 0x0800, 0x1000, 0x8000};
    for (uint32_t flag : singles) EXPECT_NE(CommErrorText(flag), nullptr) << std::hex << flag;
    EXPECT_STREQ(CommErrorText(0x0008), "Онаружена ошибка кадрирования");
    EXPECT_STREQ(CommErrorText(0x0004), "Обнаружена ошибка \"Четности\"");
}

TEST(CommConfig, ErrorWordFromCounters) {
    const TLineCounters before{1, 1, 1, 1, 1};
    EXPECT_EQ(CommErrorWord(before, before), 0u);
    EXPECT_EQ(CommErrorWord(before, {1, 3, 1, 1, 1}), uint32_t{ceOverrun});
    EXPECT_EQ(CommErrorWord(before, {2, 1, 2, 2, 2}), uint32_t{ceFrame | ceRxParity | ceBreak | ceRxOver});
}

TEST(CommConfig, BitsCombinationComplaints) {
    EXPECT_STREQ(BitsCombinationText(da8, sb15),
                 "Неправильная комбинация!\r\nData bits: 6,7 или 8\r\nи 1.5 Stop bits");
    EXPECT_STREQ(BitsCombinationText(da4, sb20),
                 "Неправильная комбинация!\r\nData bits: 4 или 5\r\nи 2 Stop bits");
    EXPECT_NE(BitsCombinationText(da6, sb15), nullptr);
    EXPECT_NE(BitsCombinationText(da5, sb20), nullptr);
    EXPECT_EQ(BitsCombinationText(da5, sb15), nullptr);
    EXPECT_EQ(BitsCombinationText(da8, sb20), nullptr);
    EXPECT_EQ(BitsCombinationText(da8, sb10), nullptr);
}

TEST(CommConfig, EventMaskOfMonitoredEvents) {
    EXPECT_EQ(CommEventMask({evRxChar, evTxEmpty}), 0x0005u);
    EXPECT_EQ(CommEventMask(AllCommEvents), 0x01FFu);
    EXPECT_EQ(CommEventMask({}), 0u);
}

TEST(CommConfig, RateHonouredWithin2Percent) {
    struct TCase {
        uint32_t Asked, Got;
        bool Honoured;
    };
    const TCase cases[] = {
        {14400, 14400, true},   {56000, 56000, true}, {56000, 57000, true},
        {56000, 57600, false},  // a 16550's nearest divisor
        {128000, 9600, false},  // a driver's fallback
        {256000, 250000, false}, {256000, 252000, true},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(RateHonoured(c.Asked, c.Got), c.Honoured) << c.Asked << " " << c.Got;
}
