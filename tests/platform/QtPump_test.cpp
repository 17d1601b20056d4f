#include "platform/qt/QtPump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace kv;

TEST(QtPump, HandOverRunsOnTheUiThreadAndReleasesTheWorker) {
    TQtPump pump;
    const auto uiThread = std::this_thread::get_id();
    std::thread::id ranOn;
    std::atomic<bool> workerDone{false};
    std::thread worker([&] {
        pump.Synchronize([&] { ranOn = std::this_thread::get_id(); });
        workerDone = true;
    });
    for (int i = 0; i < 200 && !workerDone; ++i) pump.ProcessMessagesFor(10);
    worker.join();
    EXPECT_TRUE(workerDone);
    EXPECT_EQ(ranOn, uiThread);
}

TEST(QtPump, CheckSynchronizeServesAWorkerWithoutTheEventLoop) {
    TQtPump pump;
    int runs = 0;
    std::thread worker([&] { pump.Synchronize([&] { ++runs; }); });
    bool ran = false;
    for (int i = 0; i < 100 && !ran; ++i) ran = pump.CheckSynchronize(50);
    worker.join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(pump.CheckSynchronize(0));
}

TEST(QtPump, SynchronizeOnTheUiThreadRunsAtOnce) {
    TQtPump pump;
    int runs = 0;
    pump.Synchronize([&] { ++runs; });
    EXPECT_EQ(runs, 1);
}

TEST(QtPump, TimerKeepsItsCountWhenEnabledAgainAndFiresWhileWaiting) {
    TQtPump pump;
    auto timer = pump.CreateTimer();
    int ticks = 0;
    timer->OnTimer = [&] {
        ++ticks;
        timer->SetEnabled(false);
    };
    timer->SetInterval(100);
    timer->SetEnabled(true);
    pump.ProcessMessagesFor(60);
    timer->SetEnabled(true);  // already enabled: the running count goes on
    timer->SetInterval(100);
    pump.ProcessMessagesFor(80);
    EXPECT_EQ(ticks, 1);  // would still be 0 had the count restarted at 60 ms
}

TEST(QtPump, WaitsLetTheClockRunAndSleepBlocks) {
    TQtPump pump;
    const uint32_t start = pump.TickCount();
    pump.ProcessMessagesFor(30);
    pump.Sleep(20);
    EXPECT_GE(pump.TickCount() - start, 50u);
}
