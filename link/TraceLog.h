#pragma once
// TTraceLog: the protocol trace's file, one line per event, each line starting with the
// milliseconds since the trace began (a monotonic clock: the pump's tick count):
//
//   000152 > 115200 usWake 55                  bytes sent to the device, in hex
//   000160 < 115200 usWake 56 61 72 6B 6F 6E 32  bytes received from it
//   000170 <! 115200 usWake 41 42                 bytes received and discarded unread
//   000170 discarded 3 bytes not sent             bytes sent to the driver, discarded before
//                                                 they went on the line
//   000000 open /dev/ttyUSB0 2400
//   000000 low latency asked: refused, error 25   what the driver answered (once)
//   000300 rate 115200
//   000420 state usIdentify
//   001000 box error Устройство не отвечает на запросы.
//   001200 close
//   001200 error Порт недоступен: устройство отключено
//
// The direction's line carries the line rate and the engine's state in force at that moment
// (State sets it). Line breaks inside a text are written as " / ", so one event stays one line.
//
// Lines are queued by the caller and written by a thread of the log's own, so a slow or full
// disk never holds up the run. When a write fails, the trace ends, later lines are dropped, and
// EndReason says why; unless the owner tells that itself (TellEndItself), one line on standard
// error says so at once, from the log's thread.
//
// Threading: the line-adding members from one thread at a time (the pump's thread of the run
// it traces); the writing happens on the log's own thread.

#include "platform/SystemFile.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>

namespace kv {

class TTraceLog {
public:
    // clock: the milliseconds of a monotonic clock (wrapping at 2^32 is taken care of).
    explicit TTraceLog(std::function<uint32_t()> clock);
    ~TTraceLog();  // writes what is queued, then closes the file
    TTraceLog(const TTraceLog&) = delete;
    TTraceLog& operator=(const TTraceLog&) = delete;

    // Creates (or empties) the file; false with the reason. Refuses, without following or
    // opening it, a symbolic link, anything but a regular file (a FIFO, a device: opening never
    // blocks), and in a sticky folder such as /tmp a file that belongs to another user.
    bool Open(const std::string& path, std::string& error);
    // path, or path.2, path.3, ...: the first name that nothing has yet (not even a link).
    static std::string FreePath(const std::string& path);
    const std::string& Path() const { return FPath; }

    enum TDirection : uint8_t { tdSent, tdReceived, tdDiscarded };
    void Chunk(TDirection direction, uint32_t bitsPerSecond, std::span<const uint8_t> bytes);
    void State(const std::string& name);
    // Any other event: "open ...", "close", "rate ...", "box error ...".
    void Event(const std::string& text);

    // Waits until every queued line is on its way to the disk (or dropped after a failure).
    void Flush();
    bool Failed() const;
    // The system's reason the trace ended; empty while it goes on.
    std::string EndReason() const;
    // For an owner that redraws lines on standard error, where a line from another thread
    // would cut into its own: the log then writes nothing there, and the owner reads
    // EndReason. Before Open.
    void TellEndItself() { FOwnerTells = true; }

private:
    void Queue(std::string line);
    void WriteLoop();
    std::string Stamp();

    std::function<uint32_t()> FClock;
    uint32_t FStart = 0;
    std::string FState = "usIdle";
    std::string FPath;
    TFileWriter FFile;
    bool FOpen = false;

    mutable std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<std::string> FLines;
    bool FWriting = false;
    bool FFailed = false;
    std::string FEndReason;
    bool FOwnerTells = false;
    bool FStop = false;
    std::thread FWriter;
};

}  // namespace kv
