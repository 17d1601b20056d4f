#pragma once
// TSimPort: the serial-port contract (link/SerialPort.h) played in virtual time against a
// TDeviceModel, for engine tests that must be deterministic and fast.
//
// The line: every byte takes 11 bit times at its rate, in both directions. A Write is queued
// behind what is still going out; the model gets the bytes of a Write when its last byte has
// arrived, with the port's rate at the time of the Write. A reply chunk goes out after its delay
// once the line towards the host is free; its bytes land in the input queue one by one, and are
// lost when the port is closed or runs at another rate than the chunk's.
//
// The contract as the tool's port keeps it:
// - Open closes first if open; on DeviceNumber 0 it does nothing; with no device (no model, or
//   the model's adapter has vanished) it reports "Порт не открыт !..." through OnError and stays
//   closed. RxThreshold is 1 after Open.
// - OnRxD(count) when bytes arrived and at least RxThreshold wait; OnTxD when the output queue
//   has drained. Callbacks are raised from pump events, one at a time: an event that comes while
//   a callback runs (nested waits included) is raised after that callback has returned.
// - Write: queues the bytes, sets RxThreshold, processes pending messages once; writing on a
//   closed port sends nothing and returns 0.
// - Read: processes pending messages once when asked; returns at once what waits (at most
//   count); when nothing waits it blocks (virtual time moves, no other message is dispatched)
//   until the first byte arrives or 1500 ms have passed. Sets RxThreshold to 1.
// - PurgeIn empties the input queue; PurgeOut drops the writes not yet fully sent.
// - SetDeviceNumber to another value while open: OnError "Изменение номера..." and no change.
// - An adapter that vanishes while the port is open is reported once, as the real port's event
//   thread reports it: OnError deGone "Порт недоступен: устройство отключено", from a pump
//   event after the write that found it gone. The port stays open until closed.
//
// Threading: one thread, the pump's.

#include "link/SerialPort.h"
#include "platform/VirtualPump.h"
#include "tools/devsim/sim/DeviceModel.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace kv {

class TSimPort : public TSerialPort {
public:
    // model may be null: a port with nothing on it (opens, nothing ever answers) when
    // deviceMissing is false, or a port whose device does not exist when it is true.
    TSimPort(TVirtualPump& pump, TDeviceModel* model, bool deviceMissing = false);
    ~TSimPort() override;
    TSimPort(const TSimPort&) = delete;
    TSimPort& operator=(const TSimPort&) = delete;

    void Open() override;
    void Close() override;
    bool IsOpen() const override { return FOpen; }
    int32_t Write(const void* buffer, int32_t count, uint8_t rxThreshold) override;
    int32_t Read(void* buffer, int32_t count, bool processMessages) override;
    uint32_t InQueCount() override;
    uint32_t OutQueCount() override;
    void PurgeIn() override;
    void PurgeOut() override;

    TBaudRate BaudRate() const override { return FRate; }
    void SetBaudRate(TBaudRate rate) override { FRate = rate; }
    uint8_t DeviceNumber() const override { return FDeviceNumber; }
    void SetDeviceNumber(uint8_t number) override;
    uint8_t EventChar() const override { return EventChars.empty() ? 0x06 : EventChars.back(); }
    void SetEventChar(uint8_t byte) override { EventChars.push_back(byte); }
    // Every event character the owner set, in order (the simulated line has no driver to use it).
    std::vector<uint8_t> EventChars;

    // Puts another model on the line (or none); what is on the line now is dropped.
    void SetModel(TDeviceModel* model);
    uint8_t RxThreshold() const { return FRxThreshold; }
    size_t OpenCount() const { return FOpenCount; }

    // Nanoseconds one byte takes on the line at a rate (11 bits: start, 8 data, parity, stop).
    static uint64_t ByteTimeNs(TBaudRate rate);

private:
    struct TTxWrite {
        uint64_t StartNs, EndNs, ByteNs;
        uint32_t Count;
        std::vector<uint8_t> Bytes;
        TBaudRate Rate;
    };
    struct TRxByte {
        uint8_t Byte;
        TBaudRate Rate;
    };

    uint64_t NowNs() const;
    void ScheduleAt(uint64_t atNs);
    void RunLine();
    void RunLineUntil(uint64_t nowNs);
    uint64_t NextLineEventNs() const;
    void Deliver(std::vector<TSimChunk> chunks, uint64_t fromNs);
    void NoteArrival();
    void RaiseEvents();
    void NoteVanish();

    TVirtualPump& FPump;
    TDeviceModel* FModel;
    bool FDeviceMissing;
    bool FOpen = false;
    TBaudRate FRate = cbr2400;
    uint8_t FDeviceNumber = 0;
    uint8_t FRxThreshold = 0;
    size_t FOpenCount = 0;

    std::deque<uint8_t> FInput;
    std::deque<TTxWrite> FTx;        // writes on their way to the device
    std::multimap<uint64_t, TRxByte> FRx;  // reply bytes on their way to the host, by arrival
    uint64_t FRxLineFreeNs = 0;

    bool FInCallback = false;
    bool FRxPending = false;
    bool FTxPending = false;
    std::map<uint64_t, uint64_t> FPosted;  // pump event id by the virtual ms it runs at
    bool FVanishReported = false;
    std::optional<uint64_t> FVanishPost;
};

}  // namespace kv
