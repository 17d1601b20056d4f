#include "link/posix/CommConfigTermios.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(CommConfigTermios, TermiosOfTheMainWindowsLine) {
    TLineSettings s;
    s.Parity = paEven;
    s.FlowControl = fcNone;
    termios tio{};
    tio.c_lflag = ECHO | ICANON | ISIG;
    tio.c_iflag = ICRNL | IXON;
    tio.c_oflag = OPOST;
    ASSERT_TRUE(DcbToTermios(MakeDcb(s, hcOther), tio));
    EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t{CS8});
    EXPECT_TRUE(tio.c_cflag & PARENB);
    EXPECT_FALSE(tio.c_cflag & (PARODD | CMSPAR | CSTOPB | CRTSCTS));
    EXPECT_TRUE(tio.c_cflag & CREAD);
    EXPECT_TRUE(tio.c_cflag & CLOCAL);
    // A parity error keeps its byte: the line discipline does not check (no INPCK).
    EXPECT_FALSE(tio.c_iflag & (IXON | IXOFF | ICRNL | INPCK | PARMRK));
    EXPECT_FALSE(tio.c_lflag & (ECHO | ICANON | ISIG));
    EXPECT_FALSE(tio.c_oflag & OPOST);
    EXPECT_EQ(tio.c_cc[VMIN], 0);
    EXPECT_EQ(tio.c_cc[VTIME], 0);
    EXPECT_EQ(cfgetospeed(&tio), speed_t{B2400});
    EXPECT_EQ(cfgetispeed(&tio), speed_t{B2400});
}

TEST(CommConfigTermios, TermiosOfOtherLines) {
    struct TCase {
        TFlowControl Flow;
        TParity Parity;
        TDatabits Databits;
        TStopbits Stopbits;
        tcflag_t CflagSet, CflagClear, IflagSet, IflagClear;
    };
    const TCase cases[] = {
        {fcSoft, paNone, da8, sb10, CS8, PARENB | CRTSCTS, IXON | IXOFF, INPCK},
        {fcHard, paOdd, da7, sb20, CS7 | PARENB | PARODD | CSTOPB | CRTSCTS, CMSPAR, 0, IXON | INPCK},
        {fcNone, paMark, da6, sb10, CS6 | PARENB | PARODD | CMSPAR, CSTOPB, 0, INPCK},
        {fcNone, paSpace, da5, sb15, CS5 | PARENB | CMSPAR | CSTOPB, PARODD, 0, INPCK},
        {fcUser, paEven, da8, sb10, CS8 | PARENB, CRTSCTS, 0, INPCK},
    };
    for (const TCase& c : cases) {
        TLineSettings s;
        s.FlowControl = c.Flow;
        s.Parity = c.Parity;
        s.Databits = c.Databits;
        s.Stopbits = c.Stopbits;
        s.XonChar = 0x21;
        s.XoffChar = 0x23;
        termios tio{};
        ASSERT_TRUE(DcbToTermios(MakeDcb(s, hcOther), tio));
        EXPECT_EQ(tio.c_cflag & (c.CflagSet | CSIZE), c.CflagSet) << int(c.Flow) << int(c.Parity);
        EXPECT_EQ(tio.c_cflag & c.CflagClear, 0u) << int(c.Flow) << int(c.Parity);
        EXPECT_EQ(tio.c_iflag & c.IflagSet, c.IflagSet) << int(c.Flow) << int(c.Parity);
        EXPECT_EQ(tio.c_iflag & c.IflagClear, 0u) << int(c.Flow) << int(c.Parity);
        EXPECT_EQ(tio.c_cc[VSTART], 0x21);
        EXPECT_EQ(tio.c_cc[VSTOP], 0x23);
    }
}

TEST(CommConfigTermios, RateWithoutTermiosSpeedStillMakesTheLineRaw) {
    for (TBaudRate rate : {cbr14400, cbr56000, cbr128000, cbr256000}) {
        TLineSettings s;
        s.BaudRate = rate;
        termios tio{};
        tio.c_lflag = ECHO | ICANON;
        tio.c_iflag = ICRNL;
        EXPECT_FALSE(DcbToTermios(MakeDcb(s, hcOther), tio)) << BaudRateBits(rate);
        EXPECT_EQ(tio.c_lflag & (ECHO | ICANON), 0u) << BaudRateBits(rate);
        EXPECT_EQ(tio.c_iflag & ICRNL, 0u) << BaudRateBits(rate);
    }
}
