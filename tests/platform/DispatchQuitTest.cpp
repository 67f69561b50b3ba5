// A pool thread that waits for the main thread while the application quits:
// the quitting main thread waits for the pool, so the wait must give up
// instead of hanging the process. Run in a child process, whose application
// object really goes away.

#include "platform/Dispatch.h"
#include "support/ChildTest.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QSemaphore>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

// Run by the test below in a child process; skipped otherwise.
TEST(DispatchQuitChildProcess, LeavesAWorkerWaitingForTheMainThreadAndQuits)
{
    const QString marker = qEnvironmentVariable("TANDEMO_DISPATCH_QUIT_MARKER");
    if (marker.isEmpty())
        GTEST_SKIP() << "runs as the child of DispatchQuitTest";
    static QSemaphore posted;
    QThreadPool::globalInstance()->start([marker] {
        posted.release();
        const bool ran = platform::Dispatch::mainSync([] {});
        QFile file(marker);
        if (file.open(QIODevice::WriteOnly))
            file.write(ran ? "ran" : "abandoned");
    });
    posted.acquire();
    // The test ends, and with it the process, without the main thread ever
    // turning to the queued call.
}

TEST(DispatchQuitTest, AWaitForTheMainThreadGivesUpWhenTheApplicationQuits)
{
    testsupport::TempDir dir;
    const QString marker = dir.filePath(QStringLiteral("marker"));
    const auto child = testsupport::runChildTest(
        QStringLiteral("DispatchQuitChildProcess.LeavesAWorkerWaitingForTheMainThreadAndQuits"),
        "TANDEMO_DISPATCH_QUIT_MARKER", marker);
    ASSERT_TRUE(child.ended) << "the child hung at its end";
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
    QFile file(marker);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Whether the quitting main thread still took the call depends on when
    // it last turned to its queue; either way the worker got its answer.
    const QByteArray answer = file.readAll();
    EXPECT_TRUE(answer == "abandoned" || answer == "ran") << answer.toStdString();
}

TEST(DispatchQuitTest, AWaitForTheMainThreadRunsTheCallWhileTheApplicationLives)
{
    std::atomic<bool> ran{false};
    std::atomic<bool> answered{false};
    std::atomic<bool> result{false};
    QThreadPool::globalInstance()->start([&] {
        result = platform::Dispatch::mainSync([&] { ran = platform::Dispatch::isMainThread(); });
        answered = true;
    });
    ASSERT_TRUE(testsupport::waitFor([&] { return answered.load(); }, 10000));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(result);
}

} // namespace
