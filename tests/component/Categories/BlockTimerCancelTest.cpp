// Cancelling a handler timer from another thread: once the cancel returns,
// the handler does not run, however close to its firing the cancel came.
#include "Categories/NSTimer+VTExtension.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>

using namespace NSTimerVTExtension;

TEST(BlockTimerCancel, CancelFromAnotherThreadMeansTheHandlerNeverRuns)
{
    // The race is between the firing on the main thread and the cancel on a
    // worker; many rounds with the cancel landing just before, at and after
    // the firing time.
    constexpr int kRounds = 300;
    int lateCalls = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::atomic<bool> cancelReturned = false;
        QPointer<QTimer> timer = scheduledDelayWithTimeIntervalHandler(0.001, [&] {
            if (cancelReturned.load())
                ++lateCalls;
        });
        QThread *worker = QThread::create([&, timer, round] {
            const auto delay = static_cast<unsigned long>((round % 7) * 300);
            QThread::usleep(delay); // fixed-wait-ok: spreads the cancel over the firing time
            invalidate(timer.data());
            cancelReturned = true;
        });
        worker->start();
        // Keep the main loop turning so the timer can fire meanwhile.
        ASSERT_TRUE(testsupport::waitFor([&] { return worker->isFinished(); }));
        delete worker;
        // A later delay, queued behind the cancelled one on the same loop,
        // marks the point by which the cancelled one would have fired.
        bool sentinel = false;
        scheduledDelayWithTimeIntervalHandler(0.002, [&] { sentinel = true; });
        ASSERT_TRUE(testsupport::waitFor([&] { return sentinel; }));
    }
    EXPECT_EQ(lateCalls, 0);
}

TEST(BlockTimerCancel, AHandlerMayCancelItsOwnRepeatingTimer)
{
    int calls = 0;
    QTimer *timer = nullptr;
    timer = scheduledTimerWithTimeIntervalRepeatsHandler(0.001, true, [&] {
        ++calls;
        invalidate(timer);
    });
    QPointer<QTimer> guarded(timer);
    ASSERT_TRUE(testsupport::waitFor([&] { return guarded.isNull(); }));
    EXPECT_EQ(calls, 1);
}

TEST(BlockTimerCancel, ACancelWaitsForTheHandlerThatIsRunning)
{
    // The handler has started when the worker cancels: the cancel returns
    // only after the handler has finished.
    std::atomic<bool> started = false;
    std::atomic<bool> cancelling = false;
    std::atomic<bool> cancelReturned = false;
    bool cancelReturnedWhileRunning = true;
    QPointer<QTimer> timer = scheduledDelayWithTimeIntervalHandler(0.001, [&] {
        started = true;
        while (!cancelling.load())
            QThread::yieldCurrentThread();
        // Give a cancel that does not wait the time to return.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
        while (!cancelReturned.load() && std::chrono::steady_clock::now() < until)
            QThread::yieldCurrentThread();
        cancelReturnedWhileRunning = cancelReturned.load();
    });
    QThread *worker = QThread::create([&, timer] {
        while (!started.load())
            QThread::yieldCurrentThread();
        cancelling = true;
        invalidate(timer.data());
        cancelReturned = true;
    });
    worker->start();
    ASSERT_TRUE(testsupport::waitFor([&] { return worker->isFinished(); }));
    delete worker;
    EXPECT_FALSE(cancelReturnedWhileRunning);
}
