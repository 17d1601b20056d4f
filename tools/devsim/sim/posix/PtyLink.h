#pragma once
// TPtyLink: a TDeviceModel on a pseudo-terminal, in real time.
//
// The tool opens the terminal's slave side as its serial port. The link paces the line as a
// real one would: host bytes reach the model when the last byte of what the host wrote has taken
// its line time (11 bits per byte at the rate the tool has set on the slave), and reply bytes go
// out one by one at their line time. A reply sent while the tool's port is closed, or at a rate
// other than the one the tool has set, is lost; so are host bytes the model does not listen for.
//
// The slave is put into raw mode once at the start (the tool's own settings replace it when it
// opens the port; a pseudo-terminal ignores parity and character size). The tool's opening and
// closing of the port is seen as the hang-up state of the master side. While the port is closed
// an inotify watch on the slave wakes the link when the tool opens it, so a quick reopen is
// seen as soon as a real line would carry its bytes; without the watch the link looks every
// 10 ms. Every wait is a poll with a deadline: nothing spins.
//
// With a USB adapter (TUsbChip), the reply bytes that came off the line wait in the adapter
// until a packet takes them to the host, and the host's bytes are read only as the adapter's
// transmit FIFO has room (see TUsbAdapter).
//
// Threading: one thread; Run returns when stop says so.

#include "tools/devsim/sim/DeviceModel.h"
#include "tools/devsim/sim/UsbAdapter.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace kv {

// Time the line and the device took, for the report and the benchmark's model time.
struct TLineStats {
    uint64_t HostLineNs = 0;    // line time of the bytes the host sent
    uint64_t DeviceLineNs = 0;  // line time of the bytes the device sent
    uint64_t DeviceDelayMs = 0; // the device's own delays before its replies
    uint64_t BytesFromHost = 0;
    uint64_t BytesToHost = 0;
};

class TPtyLink {
public:
    explicit TPtyLink(TDeviceModel& model, TUsbChip usb = {});
    ~TPtyLink();
    TPtyLink(const TPtyLink&) = delete;
    TPtyLink& operator=(const TPtyLink&) = delete;

    // Makes the pseudo-terminal; false with a reason on failure.
    bool Open(std::string& error);
    const std::string& SlavePath() const { return FSlavePath; }

    // Plays the model until stop(idle, hostOpen) returns true; idle is true when no byte is on
    // its way, hostOpen while the tool has the port open. A vanished adapter closes the terminal
    // (the tool's port then fails) and ends the run.
    void Run(const std::function<bool(bool idle, bool hostOpen)>& stop);

    const TLineStats& Stats() const { return FStats; }
    const TUsbAdapter& Usb() const { return FUsb; }

private:
    struct THostBatch {
        uint64_t EndNs;
        TBaudRate Rate;
        std::vector<uint8_t> Bytes;
    };
    struct TReplyByte {
        uint64_t AtNs;
        uint8_t Byte;
        TBaudRate Rate;
    };

    uint64_t NowNs() const;
    TBaudRate HostRate() const;
    void ReadHost(uint64_t nowNs);
    void DeliverDue(uint64_t nowNs);
    void WriteDue(uint64_t nowNs);
    void Schedule(const std::vector<TSimChunk>& chunks, uint64_t fromNs);
    void WaitUntil(uint64_t deadlineNs);
    void SetHostOpen(bool open, uint64_t nowNs);
    void WaitWhileClosed(uint64_t spanNs);
    uint64_t NextDeadline(uint64_t nowNs) const;
    // Bytes the adapter's transmit FIFO can take now; unlimited without an adapter.
    size_t TxRoom(uint64_t nowNs) const;
    // Reply bytes due by nowNs, as the host receives them.
    std::vector<uint8_t> DueForHost(uint64_t nowNs);

    TDeviceModel& FModel;
    int FMaster = -1;
    int FOpenWatch = -1;  // inotify on the slave's opens; -1 where none could be set
    std::string FSlavePath;
    bool FHostOpen = false;
    uint64_t FStartNs;
    uint64_t FHostLineFreeNs = 0;
    uint64_t FReplyLineFreeNs = 0;
    std::deque<THostBatch> FFromHost;
    std::deque<TReplyByte> FToHost;
    TLineStats FStats;
    TUsbAdapter FUsb;
};

}  // namespace kv
