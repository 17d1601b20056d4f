#pragma once
// TScriptPort: a serial port on the virtual pump whose far end is a test's script, for exact
// byte and timing checks. Every Write is logged (also on a closed port) and handed to Respond,
// which may queue replies with Reply(bytes, delayMs). Replies land in the input queue when
// their time comes and raise OnRxD as the port contract says: at least RxThreshold bytes
// waiting, never nested (an arrival during a callback is raised after it returns).

#include "link/SerialPort.h"
#include "platform/VirtualPump.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace kv::test {

class TScriptPort : public TSerialPort {
public:
    struct TWrite {
        uint64_t AtMs;
        TBaudRate Rate;
        bool Open;
        std::vector<uint8_t> Bytes;
    };

    explicit TScriptPort(TVirtualPump& pump) : FPump(pump) {}

    // The far end: called with every write made while open.
    std::function<void(const std::vector<uint8_t>&)> Respond;
    std::vector<TWrite> Writes;
    int OpenCount = 0;
    int PurgeInCount = 0;
    int PurgeOutCount = 0;
    // Test hook: a port that claims bytes it never hands out (InQueCount > 0, Read gives 0).
    bool Stuck = false;
    // Test hook: reported from inside every Open, which still opens (a line it cannot configure).
    std::optional<TPortError> OpenReport;

    void Reply(std::vector<uint8_t> bytes, uint64_t delayMs = 1) {
        FPump.Post([this, bytes = std::move(bytes)] { Arrive(bytes); }, delayMs);
    }

    void Open() override {
        Close();
        if (FDeviceNumber == 0) return;
        FOpen = true;
        FThreshold = 1;
        ++OpenCount;
        if (OpenReport && OnError) OnError(*this, *OpenReport);
    }
    void Close() override {
        FOpen = false;
        FInput.clear();
    }
    bool IsOpen() const override { return FOpen; }

    int32_t Write(const void* buffer, int32_t count, uint8_t rxThreshold) override {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        std::vector<uint8_t> data(bytes, bytes + std::max(count, 0));
        Writes.push_back({FPump.Now(), FRate, FOpen, data});
        if (!FOpen) return 0;
        FThreshold = rxThreshold;
        if (Respond) Respond(data);
        FPump.Post([this] { if (FOpen && OnTxD) OnTxD(*this); });
        FPump.ProcessMessages();
        return count;
    }

    int32_t Read(void* buffer, int32_t count, bool processMessages) override {
        if (processMessages) FPump.ProcessMessages();
        FThreshold = 1;
        if (Stuck) return 0;
        const size_t n = std::min<size_t>(std::max(count, 0), FInput.size());
        std::copy_n(FInput.begin(), n, static_cast<uint8_t*>(buffer));
        FInput.erase(FInput.begin(), FInput.begin() + static_cast<long>(n));
        return static_cast<int32_t>(n);
    }

    uint32_t InQueCount() override {
        if (!FOpen) return 0;
        return Stuck ? 5 : static_cast<uint32_t>(FInput.size());
    }
    uint32_t OutQueCount() override { return 0; }
    void PurgeIn() override {
        ++PurgeInCount;
        FInput.clear();
    }
    void PurgeOut() override { ++PurgeOutCount; }

    TBaudRate BaudRate() const override { return FRate; }
    void SetBaudRate(TBaudRate rate) override { FRate = rate; }
    uint8_t DeviceNumber() const override { return FDeviceNumber; }
    void SetDeviceNumber(uint8_t number) override { FDeviceNumber = number; }

    // The bytes written while open, all writes joined.
    std::vector<uint8_t> Sent() const {
        std::vector<uint8_t> all;
        for (const auto& w : Writes)
            if (w.Open) all.insert(all.end(), w.Bytes.begin(), w.Bytes.end());
        return all;
    }

private:
    void Arrive(const std::vector<uint8_t>& bytes) {
        if (!FOpen) return;
        FInput.insert(FInput.end(), bytes.begin(), bytes.end());
        RaiseRx();
    }
    void RaiseRx() {
        if (FInCallback) {
            FPending = true;
            return;
        }
        FInCallback = true;
        do {
            FPending = false;
            if (FOpen && OnRxD && FInput.size() >= FThreshold)
                OnRxD(*this, static_cast<int32_t>(FInput.size()));
        } while (FPending);
        FInCallback = false;
    }

    TVirtualPump& FPump;
    bool FOpen = false;
    TBaudRate FRate = cbr2400;
    uint8_t FDeviceNumber = 1;
    uint8_t FThreshold = 1;
    std::deque<uint8_t> FInput;
    bool FInCallback = false;
    bool FPending = false;
};

}  // namespace kv::test
