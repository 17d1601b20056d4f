#include "link/CommConfig.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kv {

namespace {

constexpr std::array<uint32_t, 12> OptionFlags = {
    dfParity,         dfOutxCtsFlow,      dfOutxDsrFlow, dfDtrHandshake,
    dfDsrSensitivity, dfTxContinueOnXoff, dfOutX,        dfInX,
    dfErrorChar,      dfNull,             dfRtsHandshake, dfAbortOnError};

constexpr std::array<std::pair<TCommEventState, uint32_t>, 9> EventBits = {{
    {evBreak, emBreak}, {evCTS, emCts}, {evDSR, emDsr}, {evError, emErr}, {evRing, emRing},
    {evRlsd, emRlsd}, {evRxChar, emRxChar}, {evRxFlag, emRxFlag}, {evTxEmpty, emTxEmpty}}};

constexpr std::array<std::pair<uint32_t, const char*>, 11> ErrorTexts = {{
    {ceRxOver, "Приемный буфер переполнен"},
    {ceOverrun, "Буфер переполнен. Cимвол потерян"},  // the C of "Cимвол" is Latin
    {ceRxParity, "Обнаружена ошибка \"Четности\""},
    {ceFrame, "Онаружена ошибка кадрирования"},
    {ceBreak, "Обнаружен сигнал \"BREAK\""},
    {ceTxFull, "Передающий буфер переполнен"},
    {cePto, "Windows 95: \"Тайм-аут\" LPT порта"},
    {ceIoe, "Ошибка \"Ввода-Вывода\" сеанса связи"},
    {ceDns, "Windows 95: LPT порт не выбран"},
    {ceOop, "Windows 95: В принтере \"Нет бумаги\""},
    {ceMode, "Требуемый режим не поддерживается"}}};

constexpr std::array<std::pair<uint32_t, speed_t>, 11> Speeds = {{
    {110, B110}, {300, B300}, {600, B600}, {1200, B1200}, {2400, B2400}, {4800, B4800},
    {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}}};

constexpr uint32_t FlowFlags(TFlowControl flow, THostClass host) {
    switch (flow) {
        case fcNone: return dfBinary | dfDtrEnable | dfRtsEnable;
        case fcSoft: return dfBinary | dfDtrEnable | dfRtsEnable | dfOutX | dfInX;
        case fcHard:
            return host == hcNTFamily
                       ? dfBinary | dfOutxCtsFlow | dfDtrEnable | dfRtsEnable
                       : dfBinary | dfOutxCtsFlow | dfOutxDsrFlow | dfDtrHandshake |
                             dfRtsHandshake;
        case fcUser: break;
    }
    return dfBinary;
}

tcflag_t SizeFlag(uint8_t byteSize) {
    switch (byteSize) {
        case 6: return CS6;
        case 7: return CS7;
        case 8: return CS8;
        default: return CS5;  // termios has no 4-bit characters: the nearest it has
    }
}

tcflag_t ParityFlags(uint8_t parity) {
    switch (parity) {
        case paOdd: return PARENB | PARODD;
        case paEven: return PARENB;
        case paMark: return PARENB | CMSPAR | PARODD;
        case paSpace: return PARENB | CMSPAR;
        default: return 0;
    }
}

}  // namespace

uint32_t DcbFlags(TFlowControl flow, TCommOptions options, TParity parity, THostClass host) {
    uint32_t flags = FlowFlags(flow, host);
    if (flow == fcUser) {
        for (size_t i = 0; i < OptionFlags.size(); ++i)
            if (options.Contains(static_cast<TCommOption>(i))) flags |= OptionFlags[i];
    } else if (parity != paNone) {
        flags |= dfParity;
    }
    return flags;
}

TDcb MakeDcb(const TLineSettings& s, THostClass host) {
    TDcb dcb;
    dcb.BaudRate = BaudRateBits(s.BaudRate);
    dcb.Flags = DcbFlags(s.FlowControl, s.Options, s.Parity, host);
    dcb.XonLim = static_cast<uint16_t>(s.ReadBufSize / 4);
    dcb.XoffLim = static_cast<uint16_t>((static_cast<uint64_t>(s.ReadBufSize) * 3) / 4);
    dcb.ByteSize = static_cast<uint8_t>(4 + s.Databits);
    dcb.Parity = s.Parity;
    dcb.StopBits = s.Stopbits;
    dcb.XonChar = s.XonChar;
    dcb.XoffChar = s.XoffChar;
    return dcb;
}

TCommTimeouts MakeCommTimeouts(uint32_t c) {
    if (c == 0) return {MaxDword, MaxDword, 1500, 10, 1000};
    const uint32_t m = c + c / 2;
    return {c, m, 120 * m, m, 120 * m};
}

TReadPlan MakeReadPlan(const TCommTimeouts& t, int32_t count) {
    if (t.ReadIntervalTimeout == MaxDword && t.ReadTotalTimeoutMultiplier == MaxDword &&
        t.ReadTotalTimeoutConstant != MaxDword)
        return {true, t.ReadTotalTimeoutConstant, 0};
    const uint64_t total = uint64_t{t.ReadTotalTimeoutMultiplier} *
                               static_cast<uint64_t>(std::max<int32_t>(count, 0)) +
                           t.ReadTotalTimeoutConstant;
    const uint32_t interval = t.ReadIntervalTimeout == MaxDword ? 0 : t.ReadIntervalTimeout;
    return {false, static_cast<uint32_t>(std::min<uint64_t>(total, MaxDword - 1)), interval};
}

uint32_t CommEventMask(TCommEventType events) {
    uint32_t mask = 0;
    for (auto [member, bit] : EventBits)
        if (events.Contains(member)) mask |= bit;
    return mask;
}

const char* BitsCombinationText(TDatabits databits, TStopbits stopbits) {
    if ((databits == da4 || databits == da5) && stopbits == sb20)
        return "Неправильная комбинация!\r\nData bits: 4 или 5\r\nи 2 Stop bits";
    if (databits >= da6 && stopbits == sb15)
        return "Неправильная комбинация!\r\nData bits: 6,7 или 8\r\nи 1.5 Stop bits";
    return nullptr;
}

uint32_t CommErrorWord(const TLineCounters& before, const TLineCounters& now) {
    uint32_t word = 0;
    if (now.BufOverrun != before.BufOverrun) word |= ceRxOver;
    if (now.Overrun != before.Overrun) word |= ceOverrun;
    if (now.Parity != before.Parity) word |= ceRxParity;
    if (now.Frame != before.Frame) word |= ceFrame;
    if (now.Break != before.Break) word |= ceBreak;
    return word;
}

const char* CommErrorText(uint32_t errors) {
    for (auto [flag, text] : ErrorTexts)
        if (errors == flag) return text;
    return nullptr;
}

bool DcbToTermios(const TDcb& dcb, termios& t) {
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                   IXANY | INPCK | IGNPAR | IMAXBEL);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t.c_cflag |= CREAD | CLOCAL | SizeFlag(dcb.ByteSize) | ParityFlags(dcb.Parity);
    if (dcb.StopBits != sb10) t.c_cflag |= CSTOPB;  // 1.5 stop bits is CSTOPB on 5-bit chars
    if ((dcb.Flags & dfOutxCtsFlow) || (dcb.Flags & dfRtsMask) == dfRtsHandshake)
        t.c_cflag |= CRTSCTS;
    if (dcb.Flags & dfOutX) t.c_iflag |= IXON;
    if (dcb.Flags & dfInX) t.c_iflag |= IXOFF;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    t.c_cc[VSTART] = dcb.XonChar;
    t.c_cc[VSTOP] = dcb.XoffChar;
    const auto speed = std::find_if(Speeds.begin(), Speeds.end(),
                                    [&](auto entry) { return entry.first == dcb.BaudRate; });
    return speed != Speeds.end() && cfsetispeed(&t, speed->second) == 0 &&
           cfsetospeed(&t, speed->second) == 0;
}

bool RateHonoured(uint32_t asked, uint32_t got) {
    const uint64_t off = asked > got ? asked - got : got - asked;
    return off * 50 <= asked;
}

}  // namespace kv
