#pragma once
// TTracePort: a serial port that passes every operation to another one and writes what crossed
// the line to a protocol trace (link/TraceLog.h): the bytes of each Write and of each Read, each
// open, close, rate change and error of the port, and the bytes the port discards: those
// received and never read before PurgeIn, Close or a new Open, marked as discarded, and the
// count of those PurgeOut keeps from the line; after the first open, once, what the driver
// answered to the low-latency request. The discarded received bytes are read from the
// inner port just before they would go, so, as a Read does, PurgeIn leaves the receive threshold
// at 1 (the next Write sets it again).
//
// It stands between the engine and the real port only when a trace was asked for; without a
// trace the engine talks to the port directly, so the trace costs nothing when it is off.
// Callbacks set on the decorator are raised by the inner port's events (the inner port's own
// callbacks belong to the decorator).
//
// Threading: as TSerialPort; the trace log takes its lines on the same thread.

#include "link/SerialPort.h"
#include "link/TraceLog.h"

#include <functional>
#include <string>

namespace kv {

class TTracePort : public TSerialPort {
public:
    TTracePort(TSerialPort& inner, TTraceLog& log);
    ~TTracePort() override;
    TTracePort(const TTracePort&) = delete;
    TTracePort& operator=(const TTracePort&) = delete;

    // What the open line names: the device path, when the owner knows it; "COM<n>" otherwise.
    std::function<std::string()> PortName;

    void Open() override;
    void Close() override;
    bool IsOpen() const override { return FInner.IsOpen(); }
    int32_t Write(const void* buffer, int32_t count, uint8_t rxThreshold) override;
    int32_t Read(void* buffer, int32_t count, bool processMessages) override;
    uint32_t InQueCount() override { return FInner.InQueCount(); }
    uint32_t OutQueCount() override { return FInner.OutQueCount(); }
    void PurgeIn() override;
    void PurgeOut() override;

    TBaudRate BaudRate() const override { return FInner.BaudRate(); }
    void SetBaudRate(TBaudRate rate) override;
    TLatencyResult LowLatency() const override { return FInner.LowLatency(); }
    uint8_t EventChar() const override { return FInner.EventChar(); }
    void SetEventChar(uint8_t byte) override { FInner.SetEventChar(byte); }
    uint8_t DeviceNumber() const override { return FInner.DeviceNumber(); }
    void SetDeviceNumber(uint8_t number) override { FInner.SetDeviceNumber(number); }

private:
    uint32_t Bits() const { return BaudRateBits(FInner.BaudRate()); }
    void TraceUnread();
    void TraceLatency();

    TSerialPort& FInner;
    TTraceLog& FLog;
    bool FLatencyTraced = false;
};

}  // namespace kv
