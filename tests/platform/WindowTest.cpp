/*
 * Checks that CWnd's message handling runs on the Qt event loop. Posts are queued and delivered in
 * order only when ProcessMessages runs; a shared WndHandle lets other threads post; SendMessage
 * answers synchronously from any thread; and a handle that outlives its window refuses posts.
 * Timers are kept by id, and the message map dispatches handlers for messages and command ids.
 * Recorder logs each WindowProc call so that order and thread can be checked.
 */
#include "Window.h"
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

struct Recorder : CWnd {
    struct Msg {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Msg> got;
    std::vector<UINT_PTR> timers;
    bool onUiThread = true;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
    {
        // The && keeps the flag false once any call has come off the application's thread.
        onUiThread = onUiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        if (m == WM_TIMER)
            timers.push_back(w);
        else
            got.push_back({m, w, l});
        // The base answers 0 for an unhandled message, so the result is 2*lParam: lParam 21 gives
        // 42, and 4 gives 8.
        return CWnd::WindowProc(m, w, l) + LRESULT(l) * 2;
    }
};

TEST(Window, PostedMessagesArriveInOrderOnTheEventLoop)
{
    Recorder w;
    EXPECT_TRUE(w.PostMessage(WM_USER + 1, 1, 10));
    EXPECT_TRUE(w.PostMessage(WM_APP + 2, 2, 20));
    EXPECT_TRUE(w.got.empty()) << "posting does not deliver at once";
    kv::ProcessMessages();
    ASSERT_EQ(w.got.size(), 2u);
    EXPECT_EQ(w.got[0].message, WM_USER + 1);
    EXPECT_EQ(w.got[1].message, WM_APP + 2);
    EXPECT_EQ(w.got[1].lParam, 20);
}

TEST(Window, PostsFromOtherThreadsAreDeliveredOnTheUiThread)
{
    Recorder w;
    // The handle is a shared_ptr that other threads use to post; each WM_TIMER post goes into
    // timers, so 4 threads of 250 posts must add up to 1000 entries.
    auto handle = w.GetHandle();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 250; ++i)
                handle->Post(WM_TIMER, UINT_PTR(t), i);
        });
    for (auto& th : threads)
        th.join();
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return w.timers.size() == 1000; }, 5000));
    EXPECT_TRUE(w.onUiThread);
}

TEST(Window, SendIsSynchronousAlsoFromAnotherThread)
{
    Recorder w;
    EXPECT_EQ(w.SendMessage(WM_USER + 5, 0, 21), 42);
    ASSERT_EQ(w.got.size(), 1u);

    std::atomic<LRESULT> answer{0};
    std::atomic<bool> done{false};
    // This send is answered only when the UI thread handles it, so the main thread pumps messages
    // below before it joins.
    std::thread th([&] {
        answer = w.SendMessage(WM_USER + 6, 0, 4);
        done = true;
    });
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return done.load(); }, 5000));
    th.join();
    EXPECT_EQ(answer.load(), 8);
    EXPECT_TRUE(w.onUiThread);
}

TEST(Window, PostToAGoneWindowIsRefused)
{
    std::shared_ptr<WndHandle> handle;
    {
        Recorder w;
        handle = w.GetHandle();
        w.PostMessage(WM_USER, 0, 0); // pending when the window goes
        EXPECT_TRUE(handle->IsAlive());
    }
    // The handle outlives the Recorder through the shared_ptr but reports the window gone and
    // refuses new posts.
    EXPECT_FALSE(handle->IsAlive());
    EXPECT_FALSE(handle->Post(WM_USER, 0, 0));
    // The message still pending from before must not reach the destroyed Recorder.
    kv::ProcessMessages(); // the dropped message reaches nobody
}

TEST(Window, TimersByIdFireUntilKilledAndCanBeRestarted)
{
    Recorder w;
    // SetTimer returns the id it was given.
    EXPECT_EQ(w.SetTimer(1, 5), 1u);
    EXPECT_EQ(w.SetTimer(7, 5), 7u);
    ASSERT_TRUE(kv::ProcessMessagesUntil(
        [&] {
            return std::count(w.timers.begin(), w.timers.end(), 1u) >= 3
                && std::count(w.timers.begin(), w.timers.end(), 7u) >= 3;
        },
        5000));
    EXPECT_TRUE(w.KillTimer(7));
    // A second kill fails, since id 7 is no longer set.
    EXPECT_FALSE(w.KillTimer(7));
    EXPECT_FALSE(w.HasTimer(7));
    // Re-setting id 1 replaces it rather than adding a second timer: the
    // one of 5 ms would have fired by now, the new one fires in an hour.
    w.SetTimer(1, 3600000);
    w.timers.clear();
    // 60 ms is well past the old 5 ms period, so an empty list shows that the replaced timer
    // stopped.
    kv::ProcessMessages(60);
    EXPECT_TRUE(w.timers.empty());
    w.SetTimer(1, 1);
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return !w.timers.empty(); }, 5000));
    // Only id 1 fires; the killed id 7 stays silent.
    EXPECT_TRUE(std::all_of(w.timers.begin(), w.timers.end(), [](UINT_PTR id) { return id == 1; }));
}

TEST(Window, MessageMapAndCommands)
{
    CWnd w;
    int timerSeen = -1;
    // The registered handler's return value becomes SendMessage's answer: 2 + 3 = 5.
    w.OnMessage(WM_USER + 3, [](WPARAM wp, LPARAM lp) { return LRESULT(wp + UINT_PTR(lp)); });
    EXPECT_EQ(w.SendMessage(WM_USER + 3, 2, 3), 5);
    EXPECT_EQ(w.SendMessage(WM_USER + 4, 2, 3), 0) << "unhandled messages answer 0";

    struct T : CWnd {
        int* seen;
        // WM_TIMER is dispatched to the virtual OnTimer, with wParam as the id.
        void OnTimer(UINT_PTR id) override { *seen = int(id); }
    } t;
    t.seen = &timerSeen;
    t.SendMessage(WM_TIMER, 9, 0);
    EXPECT_EQ(timerSeen, 9);

    int command = 0;
    // A WM_COMMAND whose wParam equals the registered id runs this handler.
    w.OnCommandId(32785, [&] { command = 32785; });
    w.SendMessage(WM_COMMAND, 32785, 0);
    EXPECT_EQ(command, 32785);
}

} // namespace
