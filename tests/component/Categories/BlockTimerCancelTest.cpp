// Cancelling a handler timer from another thread: once the cancel returns,
// the handler does not run, however close to its firing the cancel came.
#include "Categories/NSTimer+VTExtension.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace NSTimerVTExtension;

TEST(BlockTimerCancel, CancelFromAnotherThreadMeansTheHandlerNeverRuns)
{
    // The delay is due at once, so it fires at the main loop's next turn. In
    // even rounds the cancel is made while the main loop is held (the firing
    // is pending behind it); in odd rounds while the loop turns, racing the
    // firing. Many rounds, so the race lands on both sides.
    constexpr int kRounds = 300;
    int lateCalls = 0;
    for (int round = 0; round < kRounds; ++round) {
        const bool holdLoop = round % 2 == 0;
        std::atomic<bool> cancelReturned = false;
        std::atomic<bool> loopTurning = false;
        QPointer<QTimer> timer = scheduledDelayWithTimeIntervalHandler(0, [&] {
            if (cancelReturned.load())
                ++lateCalls;
        });
        QThread *worker = QThread::create([&, timer] {
            while (!holdLoop && !loopTurning.load())
                QThread::yieldCurrentThread();
            invalidate(timer.data());
            cancelReturned = true;
        });
        worker->start();
        if (holdLoop) {
            // The main loop turns again only after the cancel has returned.
            worker->wait();
        } else {
            QMetaObject::invokeMethod(
                qApp, [&] { loopTurning = true; }, Qt::QueuedConnection);
            ASSERT_TRUE(testsupport::waitFor([&] { return worker->isFinished(); }));
        }
        delete worker;
        // A later delay, queued behind the cancelled one on the same loop,
        // marks the point by which the cancelled one would have fired.
        bool sentinel = false;
        scheduledDelayWithTimeIntervalHandler(0, [&] { sentinel = true; });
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

namespace {

// Whether the thread is asleep in the kernel (blocked on a lock, say), read
// from its /proc entry: the state letter after the name in parentheses.
bool threadIsAsleep(pid_t tid)
{
    const QByteArray stat = testsupport::readFile(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    const qsizetype close = stat.lastIndexOf(')');
    return close >= 0 && close + 2 < stat.size() && stat.at(close + 2) == 'S';
}

} // namespace

TEST(BlockTimerCancel, ACancelWaitsForTheHandlerThatIsRunning)
{
    // The handler has started when the worker cancels. The handler goes on
    // until the cancel has either returned (a cancel that does not wait) or
    // put the worker to sleep waiting for it; only the second may happen.
    std::atomic<bool> started = false;
    std::atomic<bool> cancelling = false;
    std::atomic<bool> cancelReturned = false;
    std::atomic<pid_t> workerId = 0;
    bool cancelReturnedWhileRunning = true;
    QPointer<QTimer> timer = scheduledDelayWithTimeIntervalHandler(0, [&] {
        started = true;
        while (!cancelling.load())
            QThread::yieldCurrentThread();
        while (!cancelReturned.load() && !threadIsAsleep(workerId.load()))
            QThread::yieldCurrentThread();
        cancelReturnedWhileRunning = cancelReturned.load();
    });
    QThread *worker = QThread::create([&, timer] {
        workerId = ::gettid();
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
