#pragma once
// The serial line's configuration as pure data: the typed settings of the port component, the
// device control block and time-out record derived from them (in the classic comm API's terms,
// whose words and figures the rest of the system and its tests speak), the comm event and error
// words. Each system's device layer carries the control block to its own driver.
//
// Everything here is a pure function of its arguments: no I/O, no clock, any thread.

#include "link/SerialPort.h"

#include <cstdint>
#include <initializer_list>

namespace kv {

enum TParity : uint8_t { paNone, paOdd, paEven, paMark, paSpace };
enum TStopbits : uint8_t { sb10, sb15, sb20 };
enum TDatabits : uint8_t { da4, da5, da6, da7, da8 };
enum TFlowControl : uint8_t { fcNone, fcSoft, fcHard, fcUser };
enum TCommOption : uint8_t {
    coParityCheck, coOutxCtsFlow, coOutxDsrFlow, coDtrControl, coDsrSensitivity, coIgnoreXOff,
    coOutX, coInX, coErrorChar, coNullStrip, coRtsControl, coAbortOnError
};
enum TCommEventState : uint8_t {
    evBreak, evCTS, evDSR, evError, evRing, evRlsd, evRxChar, evRxFlag, evTxEmpty
};

// A set of enumeration members, one bit per ordinal.
template <typename E>
class TEnumSet {
public:
    constexpr TEnumSet() = default;
    constexpr TEnumSet(std::initializer_list<E> members) {
        for (E m : members) FBits |= Bit(m);
    }
    constexpr bool Contains(E m) const { return (FBits & Bit(m)) != 0; }
    constexpr void Include(E m) { FBits |= Bit(m); }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr bool operator==(const TEnumSet&) const = default;

private:
    static constexpr uint32_t Bit(E m) { return uint32_t{1} << static_cast<unsigned>(m); }
    uint32_t FBits = 0;
};

using TCommOptions = TEnumSet<TCommOption>;
using TCommEventType = TEnumSet<TCommEventState>;

inline constexpr TCommEventType AllCommEvents = {evBreak, evCTS,    evDSR,    evError,  evRing,
                                                 evRlsd,  evRxChar, evRxFlag, evTxEmpty};

// Bits of a comm event mask. emVanished is this system's own: the device went away.
enum TCommEventMask : uint32_t {
    emRxChar = 0x0001, emRxFlag = 0x0002, emTxEmpty = 0x0004, emCts = 0x0008, emDsr = 0x0010,
    emRlsd = 0x0020, emBreak = 0x0040, emErr = 0x0080, emRing = 0x0100,
    emVanished = 0x80000000
};

// Bits of a comm error word.
enum TCommErrorFlag : uint32_t {
    ceRxOver = 0x0001, ceOverrun = 0x0002, ceRxParity = 0x0004, ceFrame = 0x0008,
    ceBreak = 0x0010, ceTxFull = 0x0100, cePto = 0x0200, ceIoe = 0x0400, ceDns = 0x0800,
    ceOop = 0x1000, ceMode = 0x8000
};

// Bits of the control block's flag word.
enum TDcbFlag : uint32_t {
    dfBinary = 0x0001, dfParity = 0x0002, dfOutxCtsFlow = 0x0004, dfOutxDsrFlow = 0x0008,
    dfDtrEnable = 0x0010, dfDtrHandshake = 0x0020, dfDsrSensitivity = 0x0040,
    dfTxContinueOnXoff = 0x0080, dfOutX = 0x0100, dfInX = 0x0200, dfErrorChar = 0x0400,
    dfNull = 0x0800, dfRtsEnable = 0x1000, dfRtsHandshake = 0x2000, dfRtsMask = 0x3000,
    dfAbortOnError = 0x4000
};

// Hardware flow control took one flag set on hosts of the old NT family and another elsewhere;
// the port component runs as hcOther.
enum THostClass : uint8_t { hcNTFamily, hcOther };

struct TLineSettings {
    TBaudRate BaudRate = cbr2400;
    TParity Parity = paNone;
    TStopbits Stopbits = sb10;
    TDatabits Databits = da8;
    TFlowControl FlowControl = fcHard;
    TCommOptions Options;
    uint32_t ReadBufSize = 4096;
    uint8_t XonChar = 17;
    uint8_t XoffChar = 19;
};

struct TDcb {
    uint32_t BaudRate = 0;
    uint32_t Flags = 0;
    uint16_t XonLim = 0;
    uint16_t XoffLim = 0;
    uint8_t ByteSize = 8;
    uint8_t Parity = 0;
    uint8_t StopBits = 0;
    uint8_t XonChar = 17;
    uint8_t XoffChar = 19;
};

inline constexpr uint32_t MaxDword = 0xFFFFFFFF;

struct TCommTimeouts {
    uint32_t ReadIntervalTimeout = 0;
    uint32_t ReadTotalTimeoutMultiplier = 0;
    uint32_t ReadTotalTimeoutConstant = 0;
    uint32_t WriteTotalTimeoutMultiplier = 0;
    uint32_t WriteTotalTimeoutConstant = 0;
};

// How one read of Count bytes waits. FirstByteOnly: return what waits at once, or the first
// bytes that arrive within TotalMs. Otherwise read until Count bytes, until TotalMs has passed
// since the start, or until IntervalMs (when not 0) passes between two bytes.
struct TReadPlan {
    bool FirstByteOnly = false;
    uint32_t TotalMs = 0;
    uint32_t IntervalMs = 0;
};

// Queue status: bytes waiting to be read and not yet sent.
struct TComStat {
    uint32_t cbInQue = 0;
    uint32_t cbOutQue = 0;
};

// Counts of line errors since the driver started; only real UARTs keep them.
struct TLineCounters {
    uint32_t Frame = 0, Overrun = 0, Parity = 0, Break = 0, BufOverrun = 0;
};

uint32_t DcbFlags(TFlowControl flow, TCommOptions options, TParity parity, THostClass host);
TDcb MakeDcb(const TLineSettings& settings, THostClass host);
TCommTimeouts MakeCommTimeouts(uint32_t charsTimeOut);
TReadPlan MakeReadPlan(const TCommTimeouts& timeouts, int32_t count);
uint32_t CommEventMask(TCommEventType events);

// The complaint about a data/stop bits combination the line cannot carry; nullptr when fine.
const char* BitsCombinationText(TDatabits databits, TStopbits stopbits);

// The comm error word for the errors counted between two readings of the counters.
uint32_t CommErrorWord(const TLineCounters& before, const TLineCounters& now);

// The operator's text for a comm error word; nullptr unless exactly one known flag is set.
const char* CommErrorText(uint32_t errors);

// Whether a line rate the driver reports back is near enough to the one asked for that both
// ends still understand each other (within 2 %); a driver that cannot come close falls back to
// another rate.
bool RateHonoured(uint32_t asked, uint32_t got);

}  // namespace kv
