#pragma once
// What every real-time pump promises its users (the port's event thread, the engine's waits),
// as a typed test that each system's test instantiates for the pumps it has: the Qt pump of the
// window and the poll pump of the headless tools here, the wait pump on Windows. Short waits
// only; nothing asserts on how long anything took beyond the clock's own reading.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

template <class TPump>
class PumpContract : public ::testing::Test {
protected:
    TPump FPump;
};

TYPED_TEST_SUITE_P(PumpContract);

TYPED_TEST_P(PumpContract, HandOverRunsOnThePumpThreadAndReleasesTheWorker) {
    const auto pumpThread = std::this_thread::get_id();
    std::thread::id ranOn;
    std::atomic<bool> workerDone{false};
    std::thread worker([&] {
        this->FPump.Synchronize([&] { ranOn = std::this_thread::get_id(); });
        workerDone = true;
    });
    for (int i = 0; i < 3000 && !workerDone; ++i) this->FPump.ProcessMessagesFor(10);  // only a hang takes 30 s
    worker.join();
    EXPECT_TRUE(workerDone);
    EXPECT_EQ(ranOn, pumpThread);
}

TYPED_TEST_P(PumpContract, CheckSynchronizeServesAWorker) {
    int runs = 0;
    std::thread worker([&] { this->FPump.Synchronize([&] { ++runs; }); });
    bool ran = false;
    for (int i = 0; i < 600 && !ran; ++i) ran = this->FPump.CheckSynchronize(50);  // only a hang takes 30 s
    worker.join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(this->FPump.CheckSynchronize(0));
}

TYPED_TEST_P(PumpContract, SynchronizeOnThePumpThreadRunsAtOnce) {
    int runs = 0;
    this->FPump.Synchronize([&] { ++runs; });
    EXPECT_EQ(runs, 1);
}

TYPED_TEST_P(PumpContract, TimerKeepsItsCountWhenEnabledAgainAndFiresWhileWaiting) {
    auto timer = this->FPump.CreateTimer();
    int ticks = 0;
    timer->OnTimer = [&] {
        ++ticks;
        timer->SetEnabled(false);
    };
    timer->SetInterval(100);
    timer->SetEnabled(true);
    this->FPump.ProcessMessagesFor(60);
    timer->SetEnabled(true);  // already enabled: the running count goes on
    timer->SetInterval(100);
    this->FPump.ProcessMessagesFor(80);
    EXPECT_EQ(ticks, 1);  // would still be 0 had the count restarted at 60 ms
}

TYPED_TEST_P(PumpContract, WaitsLetTheClockRunAndSleepBlocks) {
    const uint32_t start = this->FPump.TickCount();
    this->FPump.ProcessMessagesFor(30);
    this->FPump.Sleep(20);
    EXPECT_GE(this->FPump.TickCount() - start, 50u);
}

REGISTER_TYPED_TEST_SUITE_P(PumpContract,
                           HandOverRunsOnThePumpThreadAndReleasesTheWorker,
                           CheckSynchronizeServesAWorker,
                           SynchronizeOnThePumpThreadRunsAtOnce,
                           TimerKeepsItsCountWhenEnabledAgainAndFiresWhileWaiting,
                           WaitsLetTheClockRunAndSleepBlocks);
