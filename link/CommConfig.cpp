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

bool RateHonoured(uint32_t asked, uint32_t got) {
    const uint64_t off = asked > got ? asked - got : got - asked;
    return off * 50 <= asked;
}

}  // namespace kv
