// The pump contract on the Windows pump, and what only it has: events it watches, posts and
// window messages waking a blocked wait.
#include "platform/win32/WaitPump.h"
#include "support/PumpContract.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

using namespace kv;

using TPumps = ::testing::Types<TWaitPump>;
INSTANTIATE_TYPED_TEST_SUITE_P(Wait, PumpContract, TPumps);

TEST(WaitPump, PostFromAnotherThreadWakesABlockedWait) {
    TWaitPump pump;
    ASSERT_TRUE(pump.Valid());
    bool ran = false;
    std::thread poster([&] { pump.Post([&] { ran = true; }); });
    pump.RunUntil([&] { return ran; });  // blocks with no timer armed
    poster.join();
    EXPECT_TRUE(ran);
}

TEST(WaitPump, WatchedEventsRunTheirHandlersUntilUnwatched) {
    TWaitPump pump;
    const HANDLE first = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const HANDLE second = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    int firstRuns = 0, secondRuns = 0;
    pump.Watch(first, [&] { ++firstRuns; });
    pump.Watch(second, [&] {
        ++secondRuns;
        pump.Unwatch(second);  // from inside its own handler
    });
    std::thread setter([&] {
        SetEvent(first);
        SetEvent(second);
    });
    pump.RunUntil([&] { return firstRuns == 1 && secondRuns == 1; });
    setter.join();
    SetEvent(second);
    pump.ProcessMessagesFor(30);
    EXPECT_EQ(firstRuns, 1);
    EXPECT_EQ(secondRuns, 1);
    CloseHandle(first);
    CloseHandle(second);
}

// The filter sees every message first; one it takes is not dispatched.
TEST(WaitPump, AMessageToTheThreadsWindowIsFilteredAndDispatchedWhileWaiting) {
    TWaitPump pump;
    static bool received = false;
    static bool takenReachedWindow = false;
    bool filtered = false;
    pump.MessageFilter = [&filtered](void* msg) {
        if (static_cast<MSG*>(msg)->message != WM_APP + 1) return false;
        filtered = true;
        return true;
    };
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_APP) received = true;
        if (m == WM_APP + 1) takenReachedWindow = true;
        return DefWindowProcW(w, m, wp, lp);
    };
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KvWaitPumpTest";
    RegisterClassW(&wc);
    const HWND window =
        CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                        wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    std::thread poster([&] {
        PostMessageW(window, WM_APP + 1, 0, 0);
        PostMessageW(window, WM_APP, 0, 0);
    });
    pump.RunUntil([&] { return received; });
    poster.join();
    EXPECT_TRUE(received);
    EXPECT_TRUE(filtered);
    EXPECT_FALSE(takenReachedWindow);
    DestroyWindow(window);
}

// A poll makes no system wait, yet runs every watched object that is signalled, each once, and
// every queued message.
TEST(WaitPump, APollRunsEverySignalledWatchAndQueuedMessage) {
    TWaitPump pump;
    HANDLE events[3];
    int runs[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        events[i] = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        pump.Watch(events[i], [&runs, i] { ++runs[i]; });
    }
    SetEvent(events[0]);
    SetEvent(events[2]);
    PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
    bool message = false;
    pump.MessageFilter = [&message](void* msg) {
        message |= static_cast<MSG*>(msg)->message == WM_APP;
        return true;
    };
    pump.ProcessMessages();
    EXPECT_EQ(runs[0], 1);
    EXPECT_EQ(runs[1], 0);
    EXPECT_EQ(runs[2], 1);
    EXPECT_TRUE(message);
    pump.ProcessMessagesFor(30);
    EXPECT_EQ(runs[0] + runs[1] + runs[2], 2);
    for (HANDLE e : events) CloseHandle(e);
}
