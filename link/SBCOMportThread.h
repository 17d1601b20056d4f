#pragma once
// TCommEventThread: the event thread of one open port.
//
// It blocks in a TEventPoll on the device and a wake event, never spins, and turns what it finds into
// a comm event mask: received bytes (emRxChar), the transmitter gone empty after a write
// (emTxEmpty), line errors and breaks (emErr, emBreak, on drivers that count them), modem-line
// changes (emCts, emDsr, emRlsd, emRing, read only while such events are watched and the driver
// has modem lines), and the device going away (emVanished, after which the thread ends). Each
// mask is handed to the UI thread with TMessagePump::Synchronize; the thread waits until OnEvent
// has returned before it looks at the device again.
//
// The wait reports input by its edge: bytes left unread do not wake the thread again, so they are
// reported again only when new ones arrive, and nothing re-arms the line between events (the
// terminal's VMIN stays 0, so a Read inside a callback sees its bytes as soon as they come).
// Requests the driver does not support (error counters, modem lines, the transmitter's state on
// a pseudo-terminal) are asked once per Open and then left out.
//
// Threading: constructed, started, stopped and joined on the UI thread. Stop and join must not
// be called from inside this thread's own hand-over (the owner retires it instead).

#include "link/CommConfig.h"
#include "link/SBCOMportDevice.h"
#include "platform/MessagePump.h"

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

namespace kv {

class TCustomComm;

// Tells new arrivals in an input queue that another thread also takes bytes from.
class TRxWatch {
public:
    // inQue: bytes waiting now; consumed: running total of bytes taken by the reader.
    // True when bytes arrived since the last call.
    bool Update(uint32_t inQue, uint64_t consumed);
    // Bytes waiting at the last call.
    uint32_t Seen() const { return FSeen; }

private:
    uint32_t FSeen = 0;
    uint64_t FConsumedMark = 0;
};

class TCommEventThread {
public:
    static constexpr int ModemPollMs = 50;

    TCommEventThread(TCustomComm& port, TCommEventType events, TMessagePump& pump);
    ~TCommEventThread();
    TCommEventThread(const TCommEventThread&) = delete;
    TCommEventThread& operator=(const TCommEventThread&) = delete;

    // False when the thread or its wake event cannot be made.
    bool Start();
    // Asks the thread to end; it touches the device no more once it sees the request.
    void StopThread();
    // count bytes of output were queued: report when the transmitter has emptied.
    void NotifyWrite(uint32_t count);
    bool Finished() const { return FFinished; }
    void Join();

    // The mask of the hand-over in progress.
    uint32_t EventMask() const { return FEventMask; }

    // Bound by the port before Start; called on the UI thread.
    std::function<void(TCommEventThread& sender, uint32_t eventMask)> OnEvent;

private:
    void Execute();
    uint32_t Detect(bool input);
    uint32_t LineEvents();
    void AddWaitingInput(uint32_t& mask);
    void HandOver(uint32_t mask);
    int NextTimeout() const;

    TCustomComm& FPort;
    TMessagePump& FPump;
    const uint32_t FWatched;
    std::thread FThread;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FFinished{false};
    std::atomic<bool> FTxPending{false};
    std::atomic<uint32_t> FTxQueued{0};  // output still queued, as last known: for the wait
    TEventPoll FPoll;
    TRxWatch FRx;
    bool FWatchModem = false;
    std::optional<TModemLines> FLines;
    std::optional<TLineCounters> FSeenErrors;
    uint32_t FEventMask = 0;
};

}  // namespace kv
