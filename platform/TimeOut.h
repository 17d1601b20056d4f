#pragma once
// TTimeOut: the one-shot, restartable time-out of an update run.
//
// Start(ms) sets the interval, then enables: the count starts afresh when the time-out was
// stopped or when the interval changes; a running time-out started again with the same interval
// keeps its running count. It does not stop by itself after firing: the handler stops it.
// Threading: UI thread only, like the pump's timers it stands on.

#include "platform/MessagePump.h"

#include <functional>
#include <memory>

namespace kv {

class TTimeOut {
public:
    explicit TTimeOut(TMessagePump& pump);
    ~TTimeOut();
    TTimeOut(const TTimeOut&) = delete;
    TTimeOut& operator=(const TTimeOut&) = delete;

    void Start(uint32_t ms);
    void Stop();
    bool Enabled() const;
    uint32_t Interval() const;

    // Read at the moment the time-out fires; may be reassigned at any time.
    std::function<void()> OnTimer;

private:
    std::unique_ptr<TPumpTimer> FTimer;
};

}  // namespace kv
