/*
 * Checks the message queue and window lifetime: sent messages run at once while posted ones wait
 * for Pump in posting order, PeekMessage filters by window and range, and creation and destruction
 * send their messages in a fixed order. Window procedures, long values, text and registered
 * messages are checked through the same calls. Timers and GetMessage run on the session's virtual
 * clock, so PassTime fires each due timer in time order without real waiting. Worker threads reach
 * the main loop through PostMessage, SendMessage and TThread::Synchronize, and
 * MsgWaitForMultipleObjects reports signalled events and waiting messages.
 */
#include <atomic>
#include <thread>

#include "platform/rtl/MainThread.h"
#include "platform/rtl/Threads.h"
#include "platform/win/Sync.h"
#include "tests/platform/win/WinFixture.h"

namespace {
constexpr DWORD kMessagesTop = WS_OVERLAPPED;
constexpr DWORD kMessagesChild = WS_CHILD | WS_VISIBLE;
}

TEST_F(WinTest, SentMessagesRunAtOncePostedOnesInOrderFromTheLoop)
{
    Watch = { WM_USER + 1, WM_USER + 2, WM_USER + 3 };
    HWND a = Make("a", kMessagesTop, Bounds(0, 0, 100, 100));
    HWND b = Make("b", kMessagesTop, Bounds(0, 0, 100, 100));
    PostMessage(a, WM_USER + 1, 1, 0);
    PostMessage(b, WM_USER + 1, 2, 0);
    // SendMessage runs a's procedure before it returns, ahead of the two messages posted earlier.
    EXPECT_EQ(SendMessage(a, WM_USER + 2, 0, 0), 0);
    PostMessage(a, WM_USER + 3, 3, 0);
    // Before Pump only the sent message is in Log.
    ASSERT_EQ(Log.size(), 1u);
    EXPECT_EQ(Log[0], (TLogged { "a", WM_USER + 2, 0, 0 }));
    Pump();
    // The posted messages then run in posting order, across both windows.
    const std::vector<TLogged> expected {
        { "a", WM_USER + 2, 0, 0 }, { "a", WM_USER + 1, 1, 0 }, { "b", WM_USER + 1, 2, 0 }, { "a", WM_USER + 3, 3, 0 }
    };
    EXPECT_EQ(Log, expected);
}

TEST_F(WinTest, PeekMessageFiltersAndLeavesMessagesWithNoRemove)
{
    HWND a = Make("a", kMessagesTop, Bounds(0, 0, 10, 10));
    HWND b = Make("b", kMessagesTop, Bounds(0, 0, 10, 10));
    PostMessage(a, WM_USER + 1, 0, 0);
    PostMessage(b, WM_USER + 2, 0, 0);
    PostMessage(a, WM_USER + 3, 0, 0);
    MSG m;
    // The window filter skips a's messages; PM_NOREMOVE leaves WM_USER + 2 in the queue.
    ASSERT_TRUE(PeekMessage(m, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 2u);
    // A range filter takes WM_USER + 3 out from behind the others; the rest then come back in
    // posting order.
    ASSERT_TRUE(PeekMessage(m, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(m.hwnd, a);
    ASSERT_TRUE(PeekMessage(m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 1u);
    ASSERT_TRUE(PeekMessage(m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 2u);
    EXPECT_FALSE(PeekMessage(m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WinTest, CreationAndDestructionOrder)
{
    Watch = { WM_NCCREATE, WM_CREATE, WM_SIZE, WM_DESTROY, WM_NCDESTROY, WM_PARENTNOTIFY };
    HWND top = Make("top", kMessagesTop, Bounds(0, 0, 200, 100));
    HWND kid = Make("kid", kMessagesChild, Bounds(5, 5, 50, 20), top);
    HWND grandkid = Make("grandkid", kMessagesChild, Bounds(1, 1, 10, 10), kid);
    // Three windows give three WM_CREATE, and WM_NCCREATE comes before any of them.
    EXPECT_EQ(std::count_if(Log.begin(), Log.end(), [](auto& m) { return m.message == WM_CREATE; }), 3);
    EXPECT_EQ(Log[0].message, WM_NCCREATE);
    Log.clear();
    // A message posted to kid before destruction is dropped with it.
    PostMessage(kid, WM_USER, 0, 0);
    ASSERT_TRUE(DestroyWindow(top));
    // WM_DESTROY goes down from the parent, WM_NCDESTROY comes back up from the deepest child, and
    // no WM_PARENTNOTIFY appears although it is watched.
    const std::vector<TLogged> expected {
        { "top", WM_DESTROY, 0, 0 }, { "kid", WM_DESTROY, 0, 0 }, { "grandkid", WM_DESTROY, 0, 0 },
        { "grandkid", WM_NCDESTROY, 0, 0 }, { "kid", WM_NCDESTROY, 0, 0 }, { "top", WM_NCDESTROY, 0, 0 },
    };
    EXPECT_EQ(Log, expected);
    for (HWND h : { top, kid, grandkid })
        EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(Pump(), 0); // the message posted to a destroyed window is gone
    // Destroying a handle that is already gone fails.
    EXPECT_FALSE(DestroyWindow(top));
}

TEST_F(WinTest, CreateFailsWhenCreateAnswersMinusOne)
{
    WNDCLASSEX wc;
    wc.lpszClassName = u"Refuses";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        // Answering WM_CREATE with -1 makes CreateWindowEx fail and return nullptr.
        return m == WM_CREATE ? -1 : DefWindowProc(h, m, w, l);
    };
    RegisterClassEx(wc);
    EXPECT_EQ(CreateWindowEx(0, u"Refuses", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateWindowEx(0, u"NoSuchClass", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    // A WS_CHILD window without a parent fails as well.
    EXPECT_EQ(CreateWindowEx(0, u"TestWindow", u"", WS_CHILD, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    UnregisterClass(u"Refuses");
}

namespace {
// The procedure that SetWindowLongPtr replaced, kept so Subclass can pass messages on.
WNDPROC g_original = nullptr;
std::vector<UINT> g_seenBySubclass;
// Records every message, answers WM_USER + 7 itself with 42 so the fixture's procedure never logs
// it, and passes all others on through CallWindowProc.
LRESULT Subclass(HWND h, UINT m, WPARAM w, LPARAM l)
{
    g_seenBySubclass.push_back(m);
    if (m == WM_USER + 7)
        return 42;
    return CallWindowProc(g_original, h, m, w, l);
}
}

TEST_F(WinTest, WindowProcedureCanBeReplacedAndRestored)
{
    Watch = { WM_USER + 7, WM_USER + 8 };
    HWND a = Make("a", kMessagesTop, Bounds(0, 0, 10, 10));
    g_seenBySubclass.clear();
    g_original = reinterpret_cast<WNDPROC>(SetWindowLongPtr(a, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Subclass)));
    // The previous procedure is the fixture's WinTest::Proc, which feeds Log.
    EXPECT_EQ(g_original, &WinTest::Proc);
    EXPECT_EQ(SendMessage(a, WM_USER + 7, 0, 0), 42);
    SendMessage(a, WM_USER + 8, 0, 0);
    EXPECT_EQ(g_seenBySubclass, (std::vector<UINT> { WM_USER + 7, WM_USER + 8 }));
    EXPECT_EQ(Log, (std::vector<TLogged> { { "a", WM_USER + 8, 0, 0 } })); // 7 was swallowed
    SetWindowLongPtr(a, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_original));
    SendMessage(a, WM_USER + 7, 0, 0);
    // After the restore Subclass sees nothing more, so it still holds 2 entries.
    EXPECT_EQ(g_seenBySubclass.size(), 2u);

    // GWLP_USERDATA and GWL_EXSTYLE read back exactly what was stored.
    SetWindowLongPtr(a, GWLP_USERDATA, 1234);
    EXPECT_EQ(GetWindowLongPtr(a, GWLP_USERDATA), 1234);
    SetWindowLongPtr(a, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
    EXPECT_EQ(DWORD(GetWindowLongPtr(a, GWL_EXSTYLE)), WS_EX_TOOLWINDOW);
}

TEST_F(WinTest, WindowTextGoesThroughMessages)
{
    HWND a = Make("a", kMessagesTop, Bounds(0, 0, 10, 10));
    // Non-ASCII text survives the round trip through the text messages.
    EXPECT_TRUE(SetWindowText(a, u"Größe"));
    EXPECT_EQ(GetWindowText(a), u"Größe");
    char16_t small[3];
    // A 3-character buffer takes 2 characters and the terminator, and the result counts the 2.
    EXPECT_EQ(SendMessage(a, WM_GETTEXT, 3, reinterpret_cast<LPARAM>(small)), 2);
    EXPECT_EQ(String(small), u"Gr");
}

TEST_F(WinTest, RegisteredMessagesAreStablePerNameFromC000)
{
    const UINT a = RegisterWindowMessage(u"GridEditDone");
    const UINT b = RegisterWindowMessage(u"GridEditShow");
    // Registered ids start at 0xC000; different names give different ids, the same name in any
    // case gives the same id, and an empty name fails with 0.
    EXPECT_GE(a, 0xC000u);
    EXPECT_NE(a, b);
    EXPECT_EQ(RegisterWindowMessage(u"grideditdone"), a); // names ignore case
    EXPECT_EQ(RegisterWindowMessage(u""), 0u);
}

namespace {
// Filled by ThreadTimerProc with each thread-timer tick's id and clock time.
std::vector<std::pair<UINT_PTR, UInt64>> g_threadTicks;
void ThreadTimerProc(HWND, UINT, UINT_PTR id, DWORD)
{
    g_threadTicks.push_back({ id, GetTickCount64() });
}
}

TEST_F(WinTest, TimersFireInDueOrderOnTheInjectedClock)
{
    HWND a = Make("a", kMessagesTop, Bounds(0, 0, 10, 10));
    Watch = { WM_TIMER };
    g_threadTicks.clear();
    const UInt64 t0 = GetTickCount64();
    std::vector<std::pair<UINT_PTR, UInt64>> fired;
    Handlers[a] = [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_TIMER)
            fired.push_back({ w, GetTickCount64() - t0 });
        return std::nullopt;
    };
    SetTimer(a, 1, 300, nullptr);
    SetTimer(a, 2, 500, nullptr);
    // A timer with no window and a callback runs ThreadTimerProc instead of sending WM_TIMER to a;
    // SetTimer returns a non-zero id for it.
    const UINT_PTR threadTimer = SetTimer(nullptr, 0, 200, &ThreadTimerProc);
    EXPECT_NE(threadTimer, 0u);
    Session->PassTime(1000);
    // Over 1000 ms the 300 ms timer fires at 300, 600 and 900 and the 500 ms one at 500 and 1000,
    // merged by due time; the 200 ms thread timer fires 5 times, first at 200.
    const std::vector<std::pair<UINT_PTR, UInt64>> expected { { 1, 300 }, { 2, 500 }, { 1, 600 }, { 1, 900 }, { 2, 1000 } };
    EXPECT_EQ(fired, expected);
    ASSERT_EQ(g_threadTicks.size(), 5u);
    EXPECT_EQ(g_threadTicks[0].second - t0, 200u);

    EXPECT_TRUE(KillTimer(a, 1));
    EXPECT_FALSE(KillTimer(a, 1));
    fired.clear();
    Session->PassTime(500);
    // With timer 1 killed, only timer 2 fires in the next 500 ms, at 1500.
    EXPECT_EQ(fired, (std::vector<std::pair<UINT_PTR, UInt64>> { { 2, 1500 } }));
    // Timers die with their window.
    DestroyWindow(a);
    // The thread timer has no window and is killed by hand; after that nothing fires in 1000 ms.
    KillTimer(nullptr, threadTimer);
    Session->PassTime(1000);
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(WinTest, GetMessageLetsVirtualTimePassToTheNextTimer)
{
    HWND a = Make("a", kMessagesTop, Bounds(0, 0, 10, 10));
    const UInt64 t0 = GetTickCount64();
    SetTimer(a, 9, 250, nullptr);
    MSG m;
    // With nothing queued, GetMessage moves the virtual clock straight to the timer due at 250 ms
    // and returns its WM_TIMER.
    ASSERT_EQ(GetMessage(m, nullptr, 0, 0), 1);
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(m.wParam, 9u);
    EXPECT_EQ(GetTickCount64() - t0, 250u);
    PostQuitMessage(3);
    // WM_QUIT makes GetMessage return 0 and carries the exit code in wParam.
    EXPECT_EQ(GetMessage(m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.wParam, 3u);
}

TEST_F(WinTest, WorkersReachTheLoopThroughPostsAndSynchronize)
{
    Watch = { WM_APP };
    HWND a = Make("a", kMessagesTop, Bounds(0, 0, 10, 10));
    std::atomic<bool> synchronizedOnMain { false };
    std::atomic<LRESULT> sent { 0 };
    bool sentOnMain = false, inSend = false;
    Handlers[a] = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_APP + 1)
            return std::nullopt;
        sentOnMain = IsMainThread();
        inSend = InSendMessage();
        return 77;
    };
    std::thread worker([&] {
        PostMessage(a, WM_APP, 5, 0);
        // The callback must run on the main thread, served by the GetMessage loop below.
        TThread::Synchronize([&] { synchronizedOnMain = IsMainThread(); });
        // A message sent from another thread runs on the window's thread.
        sent = SendMessage(a, WM_APP + 1, 0, 0);
        PostQuitMessage(0);
    });
    MSG m;
    // The main thread dispatches until the worker's quit arrives, serving the post, the
    // Synchronize call and the cross-thread send on the way.
    while (GetMessage(m, nullptr, 0, 0))
        DispatchMessage(m);
    worker.join();
    EXPECT_TRUE(synchronizedOnMain);
    EXPECT_EQ(sent.load(), 77);
    EXPECT_TRUE(sentOnMain);
    EXPECT_TRUE(inSend);
    // Outside the handler InSendMessage is false again.
    EXPECT_FALSE(InSendMessage());
    // Only WM_APP is watched, so the sent WM_APP + 1 does not appear in Log.
    EXPECT_EQ(Log, (std::vector<TLogged> { { "a", WM_APP, 5, 0 } }));
}

TEST_F(WinTest, LongWaitsPumpPendingMessages)
{
    Watch = { WM_USER, WM_PAINT };
    HWND a = Make("a", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 10, 10));
    Log.clear();
    PostMessage(a, WM_USER, 1, 2);
    InvalidateRect(a, nullptr, false);
    // Dispatches both waiting items: the posted message first, the paint after it.
    ProcessPendingMessages();
    EXPECT_EQ(Log, (std::vector<TLogged> { { "a", WM_USER, 1, 2 }, { "a", WM_PAINT, 0, 0 } }));
}

TEST_F(WinTest, MsgWaitReportsSignalledEventsAndWaitingMessages)
{
    HANDLE ev = CreateEvent(nullptr, false, false, nullptr);
    HANDLE other = CreateEvent(nullptr, true, false, nullptr);
    HANDLE both[2] { other, ev };
    // No event is signalled and no message waits, so a zero timeout gives WAIT_TIMEOUT.
    EXPECT_EQ(MsgWaitForMultipleObjects(2, both, false, 0, QS_ALLINPUT), WAIT_TIMEOUT);
    SetEvent(ev);
    // ev is second in the array, so the result is WAIT_OBJECT_0 + 1.
    EXPECT_EQ(MsgWaitForMultipleObjects(2, both, false, 0, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT); // auto-reset consumed it
    PostThreadMessage(0, WM_USER, 0, 0);
    // A waiting message is reported as WAIT_OBJECT_0 + 2, one past the last handle.
    EXPECT_EQ(MsgWaitForMultipleObjects(2, both, false, 0, QS_ALLINPUT), WAIT_OBJECT_0 + 2);
    // Pump removes the message so the next wait sees only the events.
    Pump();
    std::thread setter([&] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); SetEvent(other); });
    // other is set from a thread after about 20 ms, well inside the 5000 ms limit; it is first in
    // the array, so the result is WAIT_OBJECT_0.
    EXPECT_EQ(MsgWaitForMultipleObjects(2, both, false, 5000, QS_ALLINPUT), WAIT_OBJECT_0);
    setter.join();
    EXPECT_TRUE(CloseHandle(ev));
    EXPECT_TRUE(CloseHandle(other));
    // A second close fails, and waiting on a closed handle returns WAIT_FAILED.
    EXPECT_FALSE(CloseHandle(ev));
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_FAILED);
}
