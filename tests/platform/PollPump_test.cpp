// What only the poll pump has, in real time: posts from other threads, timers with the classic
// rules when several fall due at once, timers that outlive it, watched descriptors. What every
// pump promises is in PumpContract_test. Short waits only; nothing asserts on how long anything
// took.
#include "platform/posix/PollPump.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <thread>

using namespace kv;

TEST(PollPump, CheckSynchronizeServesAWorkerWithoutProcessingMessages) {
    TPollPump pump;
    int runs = 0;
    bool posted = false;
    pump.Post([&] { posted = true; });
    std::thread worker([&] { pump.Synchronize([&] { ++runs; }); });
    bool ran = false;
    for (int i = 0; i < 100 && !ran; ++i) ran = pump.CheckSynchronize(50);
    worker.join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(posted);  // only hand-overs ran
    EXPECT_FALSE(pump.CheckSynchronize(0));
    pump.ProcessMessages();
    EXPECT_TRUE(posted);
}

TEST(PollPump, PostFromAnotherThreadWakesABlockedWait) {
    TPollPump pump;
    bool ran = false;
    std::thread poster([&] { pump.Post([&] { ran = true; }); });
    pump.RunUntil([&] { return ran; });  // blocks in poll() with no timer armed
    poster.join();
    EXPECT_TRUE(ran);
}

TEST(PollPump, ATimerStoppedOrDestroyedByAnotherTimersHandlerDoesNotFire) {
    TPollPump pump;
    auto first = pump.CreateTimer();
    auto second = pump.CreateTimer();
    auto third = pump.CreateTimer();
    int fired = 0;
    first->OnTimer = [&] {
        ++fired;
        first->SetEnabled(false);
        second->SetEnabled(false);
        third.reset();
    };
    second->OnTimer = [&] { ++fired; };
    for (auto* t : {first.get(), second.get(), third.get()}) {
        t->SetInterval(20);
        t->SetEnabled(true);
    }
    third->OnTimer = [&] { ++fired; };
    pump.Sleep(40);  // all three due at once; the first one armed fires first
    pump.ProcessMessages();
    pump.ProcessMessagesFor(50);
    EXPECT_EQ(fired, 1);
}

TEST(PollPump, TimersOutlivingThePumpStayQuiet) {
    auto pump = std::make_unique<TPollPump>();
    auto timer = pump->CreateTimer();
    timer->SetInterval(1);
    pump.reset();
    timer->SetEnabled(true);
    EXPECT_TRUE(timer->Enabled());
}

TEST(PollPump, WatchedDescriptorRunsItsHandlerWhenReadable) {
    TPollPump pump;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string got;
    pump.Watch(fds[0], [&] {
        char c;
        if (read(fds[0], &c, 1) == 1) got += c;
    });
    std::thread writer([&] { (void)!write(fds[1], "ab", 2); });
    pump.RunUntil([&] { return got.size() == 2; });
    writer.join();
    EXPECT_EQ(got, "ab");
    close(fds[0]);
    close(fds[1]);
}
