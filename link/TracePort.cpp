// The tracing port: forwards every operation and notes what crossed the line.
#include "link/TracePort.h"

#include "link/PortMap.h"

#include <vector>

namespace kv {

TTracePort::TTracePort(TSerialPort& inner, TTraceLog& log) : FInner(inner), FLog(log) {
    // Each forwarder reads the decorator's callback when the event comes, as the contract says.
    FInner.OnRxD = [this](TSerialPort&, int32_t count) {
        if (auto handler = OnRxD) handler(*this, count);
    };
    FInner.OnTxD = [this](TSerialPort&) {
        if (auto handler = OnTxD) handler(*this);
    };
    FInner.OnOpen = [this](TSerialPort&) {
        if (auto handler = OnOpen) handler(*this);
    };
    FInner.OnClose = [this](TSerialPort&) {
        if (auto handler = OnClose) handler(*this);
    };
    FInner.OnError = [this](TSerialPort&, const TPortError& error) {
        FLog.Event("error " + error.Text);
        if (auto handler = OnError) handler(*this, error);
    };
}

TTracePort::~TTracePort() {
    FInner.OnRxD = nullptr;
    FInner.OnTxD = nullptr;
    FInner.OnOpen = nullptr;
    FInner.OnClose = nullptr;
    FInner.OnError = nullptr;
}

void TTracePort::Open() {
    TraceUnread();  // Open closes first
    FInner.Open();
    if (!FInner.IsOpen()) return;
    const std::string name = PortName ? PortName() : TPortMap::PortName(FInner.DeviceNumber());
    FLog.Event("open " + name + ' ' + std::to_string(Bits()));
    TraceLatency();
}

// Once: the driver answers every reopen of a run (a rate switch) alike.
void TTracePort::TraceLatency() {
    const TLatencyResult latency = FInner.LowLatency();
    if (FLatencyTraced || latency.Answer == laNotAsked) return;
    FLatencyTraced = true;
    std::string text = std::string("low latency asked: ") + LatencyWord(latency.Answer);
    if (latency.Errno != 0) text += ", error " + std::to_string(latency.Errno);
    FLog.Event(text);
}

void TTracePort::Close() {
    const bool wasOpen = FInner.IsOpen();
    TraceUnread();
    FInner.Close();
    if (wasOpen) FLog.Event("close");
}

int32_t TTracePort::Write(const void* buffer, int32_t count, uint8_t rxThreshold) {
    // Noted before it goes: a reply may arrive (and be traced) inside the inner Write.
    if (FInner.IsOpen() && count > 0)
        FLog.Chunk(TTraceLog::tdSent, Bits(), {static_cast<const uint8_t*>(buffer), static_cast<size_t>(count)});
    const int32_t written = FInner.Write(buffer, count, rxThreshold);
    if (FInner.IsOpen() && written < count) FLog.Event("write incomplete " + std::to_string(written));
    return written;
}

int32_t TTracePort::Read(void* buffer, int32_t count, bool processMessages) {
    const int32_t read = FInner.Read(buffer, count, processMessages);
    if (read > 0)
        FLog.Chunk(TTraceLog::tdReceived, Bits(), {static_cast<const uint8_t*>(buffer), static_cast<size_t>(read)});
    return read;
}

void TTracePort::PurgeIn() {
    TraceUnread();
    FInner.PurgeIn();
}

void TTracePort::PurgeOut() {
    if (const uint32_t unsent = FInner.OutQueCount())
        FLog.Event("discarded " + std::to_string(unsent) + " bytes not sent");
    FInner.PurgeOut();
}

// Only what is waiting already: the read returns at once and runs no callback.
void TTracePort::TraceUnread() {
    const uint32_t waiting = FInner.IsOpen() ? FInner.InQueCount() : 0;
    if (waiting == 0) return;
    std::vector<uint8_t> bytes(waiting);
    const int32_t read = FInner.Read(bytes.data(), static_cast<int32_t>(bytes.size()), false);
    if (read > 0) FLog.Chunk(TTraceLog::tdDiscarded, Bits(), {bytes.data(), static_cast<size_t>(read)});
}

void TTracePort::SetBaudRate(TBaudRate rate) {
    const bool changes = rate != FInner.BaudRate();
    FInner.SetBaudRate(rate);
    if (changes) FLog.Event("rate " + std::to_string(Bits()));
}

}  // namespace kv
