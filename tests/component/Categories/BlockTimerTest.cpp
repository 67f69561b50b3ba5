// Handler timers: one-shot delays on the main thread, cancelling, repeating
// timers and timers that wait to be started. Waits are on conditions.
#include "Categories/NSTimer+VTExtension.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

using namespace NSTimerVTExtension;

TEST(BlockTimers, DelayFiresOnceOnTheMainThreadAndReleasesItself)
{
    int calls = 0;
    bool onMain = false;
    // The QPointer turns null when the timer is deleted, which is how the test sees the timer
    // release itself.
    QPointer<QTimer> timer = scheduledDelayWithTimeIntervalHandler(0.001, [&] {
        ++calls;
        onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    ASSERT_TRUE(testsupport::waitFor([&] { return calls > 0; }));
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(testsupport::waitFor([&] { return timer.isNull(); }));
    EXPECT_EQ(calls, 1);
}

TEST(BlockTimers, InvalidatedDelayNeverCalls)
{
    bool cancelledCalled = false;
    bool laterCalled = false;
    QPointer<QTimer> cancelled = scheduledDelayWithTimeIntervalHandler(0.001, [&] { cancelledCalled = true; });
    // Cancelled before the event loop turns again, so the handler has had no chance to run.
    invalidate(cancelled);
    // A delay scheduled after it, for longer, fires; the cancelled one must not have.
    scheduledDelayWithTimeIntervalHandler(0.02, [&] { laterCalled = true; });
    ASSERT_TRUE(testsupport::waitFor([&] { return laterCalled; }));
    EXPECT_FALSE(cancelledCalled);
    // Either state will do: the timer may be deleted already or merely stopped.
    EXPECT_TRUE(cancelled.isNull() || !cancelled->isActive());
    // Cancelling a null timer is allowed and does nothing that the test could trip over.
    invalidate(nullptr);
}

TEST(BlockTimers, DelayMadeOnAWorkerThreadFiresOnTheMainThread)
{
    std::atomic<bool> fired = false;
    std::atomic<bool> onMain = false;
    // The worker's function returns at once and runs no event loop, so a timer bound to that
    // thread would never fire.
    QThread *worker = QThread::create([&] {
        scheduledDelayWithTimeIntervalHandler(0.001, [&] {
            onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
            // Set after onMain, so that once fired reads true the other flag already holds its
            // answer.
            fired = true;
        });
    });
    worker->start();
    // An assertion, because deleting a QThread that is still running ends the program.
    ASSERT_TRUE(worker->wait(5000));
    delete worker;
    ASSERT_TRUE(testsupport::waitFor([&] { return fired.load(); }));
    EXPECT_TRUE(onMain);
}

TEST(BlockTimers, DelayFiresInsideANestedEventLoop)
{
    QEventLoop nested; // as a drag or a modal panel runs one
    bool fired = false;
    scheduledDelayWithTimeIntervalHandler(0.001, [&] {
        fired = true;
        // Ends exec() below. If the delay did not fire in the nested loop, the five-second guard
        // would end it and fired would still be false.
        nested.quit();
    });
    scheduledDelayWithTimeIntervalHandler(5, [&] { nested.quit(); }); // a guard against hanging
    nested.exec();
    EXPECT_TRUE(fired);
}

TEST(BlockTimers, RepeatingTimerCallsEveryIntervalUntilInvalidated)
{
    int calls = 0;
    QPointer<QTimer> timer = scheduledTimerWithTimeIntervalRepeatsHandler(0.001, true, [&] { ++calls; });
    // Three calls show real repetition; a timer that fired once would stop at one.
    ASSERT_TRUE(testsupport::waitFor([&] { return calls >= 3; }));
    invalidate(timer);
    const int atStop = calls;
    bool later = false;
    // 0.02 seconds leaves room for about twenty intervals of 0.001, so a timer still running would
    // move the count past atStop.
    scheduledDelayWithTimeIntervalHandler(0.02, [&] { later = true; });
    ASSERT_TRUE(testsupport::waitFor([&] { return later; }));
    EXPECT_EQ(calls, atStop);
    EXPECT_TRUE(timer.isNull() || !timer->isActive());
}

TEST(BlockTimers, UnscheduledTimerWaitsToBeStarted)
{
    bool fired = false;
    QPointer<QTimer> timer = timerWithTimeIntervalRepeatsHandler(0.001, false, [&] { fired = true; });
    bool later = false;
    scheduledDelayWithTimeIntervalHandler(0.02, [&] { later = true; });
    // The wait lasts far longer than the timer's own interval, so a timer that had started by
    // itself would have fired by now.
    ASSERT_TRUE(testsupport::waitFor([&] { return later; }));
    EXPECT_FALSE(fired);
    // Interval and handler were given when the timer was made, so a plain start() is enough.
    timer->start();
    EXPECT_TRUE(testsupport::waitFor([&] { return fired; }));
}
