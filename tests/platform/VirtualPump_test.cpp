#include "platform/TimeOut.h"
#include "platform/VirtualPump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kv;

namespace {

struct Recorder {
    std::vector<std::string> Log;
    TVirtualPump* Pump = nullptr;
    void Add(const std::string& what) { Log.push_back(what + "@" + std::to_string(Pump->Now())); }
};

}  // namespace

TEST(VirtualPump, EventsRunByDueTimeThenBySchedulingOrder) {
    TVirtualPump pump;
    Recorder rec{{}, &pump};
    pump.Post([&] { rec.Add("c"); }, 20);
    pump.Post([&] { rec.Add("a"); }, 10);
    pump.Post([&] { rec.Add("b"); }, 10);
    pump.AdvanceBy(100);
    EXPECT_EQ(rec.Log, (std::vector<std::string>{"a@10", "b@10", "c@20"}));
    EXPECT_EQ(pump.Now(), 100u);
}

TEST(VirtualPump, SleepAdvancesTimeWithoutDispatching) {
    TVirtualPump pump;
    Recorder rec{{}, &pump};
    pump.Post([&] { rec.Add("x"); }, 5);
    pump.Sleep(50);
    EXPECT_TRUE(rec.Log.empty());
    EXPECT_EQ(pump.Now(), 50u);
    pump.ProcessMessages();  // what fell due during the sleep runs at the next processing
    EXPECT_EQ(rec.Log, (std::vector<std::string>{"x@50"}));
}

TEST(VirtualPump, NestedWaitsDispatchWhatFallsDueAndNeverRunAnEventTwice) {
    TVirtualPump pump;
    Recorder rec{{}, &pump};
    pump.Post(
        [&] {
            rec.Add("outer");
            pump.ProcessMessagesFor(50);  // a handler that waits with messages running
            rec.Add("outer-end");
        },
        10);
    pump.Post([&] { rec.Add("inner"); }, 30);
    pump.AdvanceBy(20);
    EXPECT_EQ(rec.Log, (std::vector<std::string>{"outer@10", "inner@30", "outer-end@60"}));
    EXPECT_EQ(pump.Now(), 60u);  // the handler waited past the outer wait's end
    pump.AdvanceBy(100);
    EXPECT_EQ(rec.Log.size(), 3u);
}

TEST(VirtualPump, PeriodicTimerTicksAtItsIntervalUntilDisabled) {
    TVirtualPump pump;
    Recorder rec{{}, &pump};
    auto timer = pump.CreateTimer();
    timer->SetInterval(200);
    timer->OnTimer = [&] { rec.Add("t"); };
    EXPECT_FALSE(timer->Enabled());
    timer->SetEnabled(true);
    pump.AdvanceBy(650);
    timer->SetEnabled(false);
    pump.AdvanceBy(1000);
    EXPECT_EQ(rec.Log, (std::vector<std::string>{"t@200", "t@400", "t@600"}));
}

TEST(VirtualPump, TimeOutRestartKeepsCountForSameIntervalAndRestartsOtherwise) {
    TVirtualPump pump;
    Recorder rec{{}, &pump};
    TTimeOut timeOut(pump);
    timeOut.OnTimer = [&] {
        timeOut.Stop();
        rec.Add("fired");
    };
    timeOut.Start(1000);
    pump.AdvanceBy(600);
    timeOut.Start(1000);  // same interval while running: the count goes on
    pump.AdvanceBy(500);
    EXPECT_EQ(rec.Log, (std::vector<std::string>{"fired@1000"}));

    timeOut.Start(1000);
    pump.AdvanceBy(600);
    timeOut.Start(2000);  // another interval: the count starts afresh
    pump.AdvanceBy(1500);
    EXPECT_EQ(rec.Log.size(), 1u);
    pump.AdvanceBy(500);
    EXPECT_EQ(rec.Log.back(), "fired@3700");

    timeOut.Start(2000);
    pump.AdvanceBy(300);
    timeOut.Stop();  // a stopped time-out starts afresh
    timeOut.Start(2000);
    pump.AdvanceBy(1999);
    EXPECT_EQ(rec.Log.size(), 2u);
    pump.AdvanceBy(1);
    EXPECT_EQ(rec.Log.back(), "fired@6000");
}

TEST(VirtualPump, TimerStoppedInsideAnotherTimersHandlerNeverFires) {
    TVirtualPump pump;
    Recorder rec{{}, &pump};
    auto first = pump.CreateTimer();
    auto second = pump.CreateTimer();
    first->SetInterval(100);
    second->SetInterval(100);
    first->OnTimer = [&] {
        rec.Add("first");
        first->SetEnabled(false);
        second->SetEnabled(false);
    };
    second->OnTimer = [&] { rec.Add("second"); };
    first->SetEnabled(true);
    second->SetEnabled(true);  // due at the same moment, scheduled after the first
    pump.AdvanceBy(1000);
    EXPECT_EQ(rec.Log, (std::vector<std::string>{"first@100"}));
}

TEST(VirtualPump, TickCountWrapsLikeTheSystemTickCount) {
    TVirtualPump pump;
    pump.SetTickBase(0xFFFFFFF0u);
    EXPECT_EQ(pump.TickCount(), 0xFFFFFFF0u);
    pump.Sleep(0x20);
    EXPECT_EQ(pump.TickCount(), 0x10u);
}

TEST(VirtualPump, CancelledPostAndDestroyedTimerDoNotRun) {
    TVirtualPump pump;
    int runs = 0;
    const uint64_t id = pump.Post([&] { ++runs; }, 10);
    pump.Cancel(id);
    {
        auto timer = pump.CreateTimer();
        timer->SetInterval(5);
        timer->OnTimer = [&] { ++runs; };
        timer->SetEnabled(true);
    }
    EXPECT_TRUE(pump.RunUntilIdle());
    EXPECT_EQ(runs, 0);
}
