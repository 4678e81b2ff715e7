/*
 * Tests the manual clock override, events in both reset modes, and threads. TLambdaThread turns a
 * callable into a TThread's Execute, so each test writes its thread body inline and reads its own
 * terminated flag through Stopping. The thread tests that rely on IsMainThread, Synchronize, Queue
 * or OnTerminate call SetMainThread first, so the test's own thread is the main thread. A test
 * then pumps main-thread work either through WaitFor or through CheckSynchronize.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/rtl/Clock.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MainThread.h"
#include "platform/rtl/SyncObjs.h"
#include "platform/rtl/Threads.h"

namespace {

class TLambdaThread : public TThread {
public:
    explicit TLambdaThread(std::function<void(TLambdaThread&)> body) : m_body(std::move(body)) { }
    // Terminate first, so a body polling Stopping can leave its loop. It then waits only for a
    // thread that started, has not finished and will not delete itself, so the object is not
    // destroyed under a running body.
    ~TLambdaThread() override
    {
        Terminate();
        if (GetStarted() && !GetFinished() && !GetFreeOnTerminate())
            WaitFor();
    }
    // Gives the body, which receives the thread as self, the terminated flag.
    bool Stopping() const { return GetTerminated(); }
    using TThread::SetReturnValue;

protected:
    void Execute() override { m_body(*this); }

private:
    std::function<void(TLambdaThread&)> m_body;
};

} // namespace

TEST(Clock, TickCountWrapsAt32BitsAndSleepAdvancesAManualClock)
{
    // Starts 16 ticks before the 32-bit tick count wraps.
    TManualClock clock(0xFFFFFFF0ull);
    TClockOverride use(clock);
    const DWORD before = GetTickCount();
    // The manual clock advances by the sleep: 0xFFFFFFF0 + 0x20 = 0x100000010, whose low 32 bits
    // are 0x10.
    Sleep(0x20);
    EXPECT_EQ(GetTickCount64(), 0x100000010ull);
    EXPECT_EQ(GetTickCount(), 0x10u);
    // Elapsed time across the wrap is the unsigned difference.
    EXPECT_EQ(DWORD(GetTickCount() - before), 0x20u);
}

TEST(Clock, SystemClockIsRestoredAndMoves)
{
    {
        TManualClock clock(5);
        TClockOverride use(clock);
        EXPECT_EQ(GetTickCount64(), 5u);
    }
    // The override's scope has ended, so the real clock is back. After 15 ms of sleep it must have
    // moved at least 10, which leaves slack for coarse timers.
    const UInt64 a = GetTickCount64();
    Sleep(15);
    EXPECT_GE(GetTickCount64() - a, 10u);
}

TEST(Event, ResetModes)
{
    // The first argument chooses manual reset and the second the starting state, as the waits
    // below show.
    TEvent manual(true, false);
    EXPECT_EQ(manual.WaitFor(0), TWaitResult::wrTimeout);
    manual.SetEvent();
    EXPECT_EQ(manual.WaitFor(0), TWaitResult::wrSignaled);
    EXPECT_EQ(manual.WaitFor(0), TWaitResult::wrSignaled); // stays signalled
    manual.ResetEvent();
    EXPECT_EQ(manual.WaitFor(0), TWaitResult::wrTimeout);

    TEvent automatic(false, true);
    EXPECT_EQ(automatic.WaitFor(0), TWaitResult::wrSignaled);
    EXPECT_EQ(automatic.WaitFor(0), TWaitResult::wrTimeout); // consumed
}

TEST(Event, AutoResetReleasesOneWaiterPerSignal)
{
    TEvent ev(false, false);
    std::atomic<int> released { 0 };
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (ev.WaitFor(10000) == TWaitResult::wrSignaled)
                ++released;
        });
    // Each signal waits until a waiter has taken the one before: a signal
    // given while no waiter is waiting yet stays set, and a second one then
    // would be no signal more (on a loaded machine the threads start late).
    for (int i = 0; i < 3; ++i) {
        ev.SetEvent();
        // Waits up to 1000 × 5 ms for waiter i + 1 to be released.
        for (int k = 0; k < 1000 && released.load() < i + 1; ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // One waiter per signal, not more.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(released.load(), i + 1);
    }
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released.load(), 3);
    // Every signal was taken, so the event ends unset.
    EXPECT_EQ(ev.WaitFor(0), TWaitResult::wrTimeout);
}

TEST(Thread, RunsUntilTerminatedAndReportsOnTheMainThread)
{
    SetMainThread();
    TEvent running(true, false);
    TLambdaThread t([&](TLambdaThread& self) {
        running.SetEvent();
        while (!self.Stopping())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // 7 becomes the result of WaitFor below.
        self.SetReturnValue(7);
    });
    bool terminatedOnMain = false;
    // Checks both the thread the handler runs on and the sender it is given.
    t.OnTerminate = [&](TThread* sender) { terminatedOnMain = IsMainThread() && sender == &t; };
    t.Start();
    ASSERT_EQ(running.WaitFor(2000), TWaitResult::wrSignaled);
    EXPECT_FALSE(t.GetFinished());
    t.Terminate();
    // WaitFor on the main thread must run the OnTerminate call the worker is
    // blocked on, or it would wait forever.
    EXPECT_EQ(t.WaitFor(), 7);
    EXPECT_TRUE(terminatedOnMain);
    // A thread that has already run cannot be started again.
    EXPECT_THROW(t.Start(), EInvalidOperation);
}

TEST(Thread, SynchronizeAndQueueRunOnTheMainThreadInOrder)
{
    SetMainThread();
    std::vector<int> order;
    TLambdaThread t([&](TLambdaThread&) {
        // Queue returns at once while Synchronize waits. The expected 1, 2, 3 puts the queued call
        // before the synchronized one, and both before the worker goes on.
        TThread::Queue([&] { order.push_back(1); });
        TThread::Synchronize([&] { order.push_back(IsMainThread() ? 2 : -2); });
        order.push_back(3); // after Synchronize returned, on the worker
    });
    t.Start();
    // The queued and synchronized calls run on the main thread while it waits here.
    t.WaitFor();
    EXPECT_EQ(order, (std::vector<int> { 1, 2, 3 }));
}

TEST(Thread, ExceptionInExecuteIsKeptNotLost)
{
    TLambdaThread t([](TLambdaThread&) { throw EAbort(u"boom"); });
    t.Start();
    t.WaitFor();
    // The exception thrown in Execute is kept as an exception_ptr instead of escaping the thread.
    ASSERT_TRUE(t.GetFatalException());
    EXPECT_THROW(std::rethrow_exception(t.GetFatalException()), EAbort);
}

TEST(Thread, FreeOnTerminateDeletesItself)
{
    SetMainThread();
    // Static so the local struct's destructor can reach it without a capture; reset because the
    // static outlives one run of the test.
    static std::atomic<int> destroyed;
    destroyed = 0;
    struct TCounted : TLambdaThread {
        using TLambdaThread::TLambdaThread;
        ~TCounted() override { ++destroyed; }
    };
    TEvent done(true, false);
    auto* t = new TCounted([](TLambdaThread&) { });
    t->SetFreeOnTerminate(true);
    t->OnTerminate = [&](TThread*) { done.SetEvent(); };
    t->Start();
    // Nothing here waits on the thread, so the loop pumps pending main-thread work with
    // CheckSynchronize about every 1 ms, for up to 2000 rounds, until the destructor has counted.
    for (int i = 0; i < 2000 && destroyed == 0; ++i) {
        CheckSynchronize();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(done.WaitFor(0), TWaitResult::wrSignaled);
    EXPECT_EQ(destroyed.load(), 1);
}
