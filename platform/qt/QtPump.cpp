#include "platform/qt/QtPump.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <thread>

namespace kv {

namespace {

const QEvent::Type HandOverEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// QTimer with the classic component timer's rules (see TPumpTimer).
class TQtTimer : public TPumpTimer {
public:
    TQtTimer() {
        FTimer.setTimerType(Qt::PreciseTimer);
        FTimer.setInterval(1000);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            if (auto handler = OnTimer) handler();
        });
    }
    void SetInterval(uint32_t ms) override {
        if (static_cast<int>(ms) == FTimer.interval()) return;
        FTimer.setInterval(static_cast<int>(ms));
        if (FEnabled) Restart();
    }
    uint32_t Interval() const override { return static_cast<uint32_t>(FTimer.interval()); }
    void SetEnabled(bool enabled) override {
        if (enabled == FEnabled) return;
        FEnabled = enabled;
        if (FEnabled) Restart();
        else FTimer.stop();
    }
    bool Enabled() const override { return FEnabled; }

private:
    void Restart() {
        FTimer.stop();
        if (FTimer.interval() > 0) FTimer.start();
    }
    QTimer FTimer;
    bool FEnabled = false;
};

}  // namespace

TQtPump::TQtPump() { FClock.start(); }

TQtPump::~TQtPump() {
    // Release any worker still waiting, so that it can end; its function is not run.
    FHandOvers.ReleaseAll();
}

uint32_t TQtPump::TickCount() { return static_cast<uint32_t>(FClock.elapsed()); }

void TQtPump::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TQtPump::ProcessMessagesFor(uint32_t ms) {
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void TQtPump::Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::unique_ptr<TPumpTimer> TQtPump::CreateTimer() { return std::make_unique<TQtTimer>(); }

void TQtPump::Synchronize(std::function<void()> fn) {
    if (QThread::currentThread() == thread()) {
        fn();
        return;
    }
    FHandOvers.Hand(std::move(fn), [this] {
        QCoreApplication::postEvent(this, new QEvent(HandOverEvent));
    });
}

bool TQtPump::CheckSynchronize(uint32_t waitMs) { return FHandOvers.WaitAndRun(waitMs); }

// The event itself is not read: it only wakes the UI thread, and the hand-overs are taken
// under the queue's lock.
void TQtPump::customEvent(QEvent*) { FHandOvers.RunPending(); }

}  // namespace kv
