#pragma once
// TQtPump: the message pump of the running program, on Qt's event loop and a monotonic clock.
//
// Waits block in a nested QEventLoop until their deadline or the next event; nothing spins.
// Hand-overs from worker threads wait in a queue of their own; a posted event wakes the UI
// thread to run them, and CheckSynchronize runs them without dispatching anything else.
// Threading: made and used on the UI thread (the thread of QCoreApplication); Synchronize from
// any thread.

#include "platform/HandOverQueue.h"
#include "platform/MessagePump.h"

#include <QElapsedTimer>
#include <QObject>

#include <functional>

namespace kv {

class TQtPump : public QObject, public TMessagePump {
public:
    TQtPump();
    ~TQtPump() override;

    uint32_t TickCount() override;
    void ProcessMessages() override;
    void ProcessMessagesFor(uint32_t ms) override;
    void Sleep(uint32_t ms) override;
    std::unique_ptr<TPumpTimer> CreateTimer() override;
    void Synchronize(std::function<void()> fn) override;
    bool CheckSynchronize(uint32_t waitMs) override;

protected:
    void customEvent(QEvent* event) override;

private:
    QElapsedTimer FClock;
    THandOverQueue FHandOvers;
};

}  // namespace kv
