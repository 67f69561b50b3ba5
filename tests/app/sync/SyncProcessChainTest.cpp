// The process chain of a sync run: attempts and retries with their delay, the
// completion called once per process, blocking and non-blocking failures, the
// end block of a chain called exactly once, and everything after the first
// synchronous part running on the main thread.

#include "SyncRecordTestSupport.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"
#include "sync/ZVSyncConstants.h"
#include "sync/ZVSyncProcess.h"

#include "platform/Dispatch.h"

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

using namespace syncrecordtest;

namespace {

// What the chain around the processes saw, in order.
struct Journal
{
    QStringList events;
    int ends = 0;
    // Once set it stays set, so a single call off the main thread is still visible when the test
    // checks at the end.
    bool offMainThread = false;

    void note(const QString &event)
    {
        if (QThread::currentThread() != qApp->thread())
            offMainThread = true;
        events.append(event);
    }
};

// A process that fails its first `failures` attempts and then succeeds, doing
// its work on a background thread when asked, as the listings do.
class ScriptedProcess : public ZVSyncPreProcess
{
public:
    ScriptedProcess(QString name, int failures, bool background = false)
        : m_name(std::move(name)), m_failures(failures), m_background(background)
    {}

    // The tests count on each retry coming back through this override, since it is the only place
    // that counts attempts. The process must be owned by a shared_ptr, because shared_from_this()
    // throws on one that is not.
    void execOperationWithEnd(EndBlock end) override
    {
        ++attempts;
        // The clock starts with the first attempt, so the later entries of attemptTimes are
        // milliseconds counted from there.
        if (!clock.isValid())
            clock.start();
        attemptTimes.append(clock.elapsed());
        // Decided here and captured by value, so background work does not read the counter. With
        // m_failures 1, attempt 1 fails (1 <= 1) and attempt 2 succeeds (2 <= 1 is false).
        const bool fails = attempts <= m_failures;
        // The pending work keeps the process alive, as a real one's does.
        const auto self = std::static_pointer_cast<ScriptedProcess>(shared_from_this());
        const auto finish = [self, fails, end = std::move(end)] {
            // A success writes an empty error over the one a failed attempt before it set. This
            // has to come before the base call, which acts on the result.
            self->setResultError(fails ? platform::Error(ZVSyncErrorDomain, -1130) : platform::Error());
            // The qualified call reaches the base class, which retries, completes or hands on.
            // Unqualified, it would enter this override again and count another attempt.
            self->ZVSyncPreProcess::execOperationWithEnd(end);
        };
        if (m_background)
            platform::Dispatch::global(finish);
        else
            finish();
    }
    QString processName() const override { return m_name; }

    int attempts = 0;
    QList<qint64> attemptTimes;
    QElapsedTimer clock;

private:
    QString m_name;
    int m_failures;
    bool m_background;
};

// The completion holds the journal by reference, so the journal must outlive the process. It reads
// the result through the pointer it is given; capturing the shared_ptr instead would make the
// process own itself and never be freed.
std::shared_ptr<ScriptedProcess> process(const QString &name, int failures, Journal &journal, bool background = false)
{
    auto made = std::make_shared<ScriptedProcess>(name, failures, background);
    made->setCompletion([&journal, name](ZVSyncProcess *done) {
        journal.note(
            QStringLiteral("%1:%2").arg(name, done->resultError() ? QStringLiteral("failed") : QStringLiteral("ok")));
    });
    return made;
}

// Starts the chain at its first process and waits for its end block.
bool runChain(const QList<ZVSyncProcessPtr> &chain, Journal &journal)
{
    ZVSyncProcess::linkWithProcesses(chain);
    // The list must not be empty, as first() needs an element.
    chain.first()->execOperationWithEnd([&journal] {
        journal.note(QStringLiteral("end"));
        ++journal.ends;
    });
    // The wait is over at the first end call. A test that has to rule out a second one runs the
    // queued events afterwards and then checks the count.
    return testsupport::waitFor([&journal] { return journal.ends > 0; }, 20000);
}

TEST(SyncProcessChainTest, ANewProcessBlocksOnErrorAndNeitherRetriesNorLinks)
{
    // The local hides the helper function of the same name. It can live on the stack because it is
    // never started.
    ZVSyncProcess process;
    EXPECT_TRUE(process.blockedIfHasError());
    EXPECT_EQ(process.retryCountIfHasError(), 0);
    EXPECT_EQ(process.retryIntervalIfHasError(), 0);
    EXPECT_FALSE(process.resultError());
    EXPECT_EQ(process.next(), nullptr);
    EXPECT_FALSE(process.completion());
}

TEST(SyncProcessChainTest, LinkingSetsEachNextInOrderAndLeavesTheLastOneAlone)
{
    Journal journal;
    auto a = process(QStringLiteral("a"), 0, journal);
    auto b = process(QStringLiteral("b"), 0, journal);
    auto c = process(QStringLiteral("c"), 0, journal);
    auto elsewhere = process(QStringLiteral("elsewhere"), 0, journal);
    // Set before linking, so the test can tell a next that was left alone from one that was reset
    // to null.
    c->setNext(elsewhere);
    ZVSyncProcess::linkWithProcesses({a, b, c});
    EXPECT_EQ(a->next(), b);
    EXPECT_EQ(b->next(), c);
    EXPECT_EQ(c->next(), elsewhere) << "the last element's next is not touched";

    // Neither a single element nor an empty list has a pair to link, so both calls must leave
    // everything as it was.
    ZVSyncProcess::linkWithProcesses({elsewhere});
    ZVSyncProcess::linkWithProcesses({});
    EXPECT_EQ(elsewhere->next(), nullptr);
}

TEST(SyncProcessChainTest, AChainRunsEachProcessOnceInOrderAndEndsOnceAfterTheLast)
{
    Journal journal;
    auto a = process(QStringLiteral("a"), 0, journal);
    // Only the middle process works in the background, so the chain has to leave the main thread
    // and come back to it.
    auto b = process(QStringLiteral("b"), 0, journal, true);
    auto c = process(QStringLiteral("c"), 0, journal);
    ASSERT_TRUE(runChain({a, b, c}, journal));
    // Gives a surplus completion or end call that is still queued the chance to show up before the
    // counts are checked.
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_EQ(journal.events, (texts({"a:ok", "b:ok", "c:ok", "end"})));
    EXPECT_EQ(journal.ends, 1);
    EXPECT_FALSE(journal.offMainThread) << "completions and the end block run on the main thread";
    EXPECT_EQ(a->attempts + b->attempts + c->attempts, 3);
}

TEST(SyncProcessChainTest, TheHandOffNeverRunsTheCompletionWithinTheStartingCall)
{
    Journal journal;
    auto only = process(QStringLiteral("only"), 0, journal);
    bool returned = false;
    only->execOperationWithEnd([&] {
        EXPECT_TRUE(returned) << "the end block ran inside the call that started the chain";
        ++journal.ends;
    });
    returned = true;
    // The attempt itself has already run inside the call, as this process does no background work;
    // only its completion is still to come.
    EXPECT_TRUE(journal.events.isEmpty());
    ASSERT_TRUE(testsupport::waitFor([&] { return journal.ends == 1; }));
    EXPECT_EQ(journal.events, texts({"only:ok"}));
}

// Retries: a process with N retries that fails k times.
struct RetryCase
{
    const char *name;
    int retries;
    int failures;
    // One more than the smaller of retries and failures: 3 retries with 1 failure give 2 attempts,
    // 3 with 100 give 4.
    int expectedAttempts;
    // True when failures exceed retries; 2 failures with 2 retries still end in success, on the
    // third attempt.
    bool expectedFailure;
};

class SyncProcessRetryTest : public ::testing::TestWithParam<RetryCase>
{
};

TEST_P(SyncProcessRetryTest, AttemptsStopAtTheFirstSuccessOrWhenTheRetriesAreUsedUp)
{
    const RetryCase &c = GetParam();
    Journal journal;
    auto retried = process(QStringLiteral("retried"), c.failures, journal, true);
    retried->setRetryCountIfHasError(c.retries);
    retried->setRetryIntervalIfHasError(30);
    auto after = process(QStringLiteral("after"), 0, journal);
    ASSERT_TRUE(runChain({retried, after}, journal));
    ASSERT_TRUE(testsupport::runQueuedEvents());

    EXPECT_EQ(retried->attempts, c.expectedAttempts);
    const QString outcome = c.expectedFailure ? QStringLiteral("retried:failed") : QStringLiteral("retried:ok");
    EXPECT_EQ(journal.events.count(outcome), 1) << "the completion runs once, with the last attempt's result";
    // Together with the check above, this rules out an extra completion with the other outcome,
    // such as a "failed" for an attempt that was then retried.
    EXPECT_EQ(
        journal.events.count(QStringLiteral("retried:failed")) + journal.events.count(QStringLiteral("retried:ok")), 1);
    EXPECT_EQ(journal.events.contains(QStringLiteral("after:ok")), !c.expectedFailure)
        << "a blocking failure ends the chain";
    EXPECT_EQ(journal.ends, 1);
    EXPECT_FALSE(journal.offMainThread);
    // Compares neighbouring attempts, so cases with one attempt check nothing here. The bound of
    // 25 leaves 5 ms of slack below the interval of 30.
    for (int i = 1; i < retried->attemptTimes.size(); ++i)
        EXPECT_GE(retried->attemptTimes.at(i) - retried->attemptTimes.at(i - 1), 25)
            << "attempt " << i << " came without the delay";
    // The first attempt uses no retry: 3 retries and 2 attempts leave 2, 3 retries and 4 attempts
    // leave 0.
    EXPECT_EQ(retried->retryCountIfHasError(), c.retries - (c.expectedAttempts - 1)) << "each retry uses one";
}

INSTANTIATE_TEST_SUITE_P(Cases, SyncProcessRetryTest,
                         ::testing::Values(RetryCase{"SucceedsAtOnce", 3, 0, 1, false},
                                           RetryCase{"FailsOnceThenSucceeds", 3, 1, 2, false},
                                           RetryCase{"FailsEveryTimeWithThreeRetries", 3, 100, 4, true},
                                           RetryCase{"FailsWithoutRetries", 0, 100, 1, true},
                                           RetryCase{"SucceedsOnTheLastRetry", 2, 2, 3, false}),
                         testsupport::CaseName());

TEST(SyncProcessChainTest, ARetryWithoutADelayRunsAgainAtOnce)
{
    Journal journal;
    // 100 failures are far more than the attempts allowed, so this process never succeeds.
    auto retried = process(QStringLiteral("retried"), 100, journal);
    retried->setRetryCountIfHasError(2);
    retried->setRetryIntervalIfHasError(0);
    ASSERT_TRUE(runChain({retried}, journal));
    EXPECT_EQ(retried->attempts, 3);
    EXPECT_EQ(journal.events, (texts({"retried:failed", "end"})));
}

TEST(SyncProcessChainTest, ANonBlockingFailureIsReportedAndTheChainGoesOn)
{
    Journal journal;
    auto first = process(QStringLiteral("first"), 100, journal);
    first->setBlockedIfHasError(false);
    auto second = process(QStringLiteral("second"), 0, journal);
    ASSERT_TRUE(runChain({first, second}, journal));
    EXPECT_EQ(journal.events, (texts({"first:failed", "second:ok", "end"})));
}

TEST(SyncProcessChainTest, ABlockingFailureEndsTheChainAndNoLaterProcessStarts)
{
    Journal journal;
    auto first = process(QStringLiteral("first"), 0, journal);
    auto failing = process(QStringLiteral("failing"), 100, journal);
    auto never = process(QStringLiteral("never"), 0, journal);
    ASSERT_TRUE(runChain({first, failing, never}, journal));
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_EQ(journal.events, (texts({"first:ok", "failing:failed", "end"})));
    // The journal only records completions, so a process that was started but did not complete
    // would show up here alone.
    EXPECT_EQ(never->attempts, 0);
    EXPECT_EQ(journal.ends, 1);
}

TEST(SyncProcessChainTest, AProcessWithoutACompletionStillHandsOn)
{
    Journal journal;
    // Built without the helper, which would have set a completion. The journal therefore stays
    // silent about it, and the attempt count below is the proof that it ran.
    auto silent = std::make_shared<ScriptedProcess>(QStringLiteral("silent"), 0);
    auto last = process(QStringLiteral("last"), 0, journal);
    ASSERT_TRUE(runChain({silent, last}, journal));
    EXPECT_EQ(journal.events, (texts({"last:ok", "end"})));
    EXPECT_EQ(silent->attempts, 1);
}

TEST(SyncProcessChainTest, AChainWithoutAnEndBlockRunsToItsLastProcess)
{
    Journal journal;
    auto a = process(QStringLiteral("a"), 0, journal);
    auto b = process(QStringLiteral("b"), 0, journal);
    ZVSyncProcess::linkWithProcesses({a, b});
    a->execOperationWithEnd(nullptr);
    // With no end block there is no end to count, so the wait is for both completions instead of
    // going through runChain.
    ASSERT_TRUE(testsupport::waitFor([&] { return journal.events.size() == 2; }));
    EXPECT_EQ(journal.events, (texts({"a:ok", "b:ok"})));
}

TEST(SyncProcessChainTest, TheFirstProcessKeepsTheChainAliveUntilItEnds)
{
    Journal journal;
    // A weak pointer, so that watching the process does not itself keep it alive.
    std::weak_ptr<ScriptedProcess> watched;
    {
        auto a = process(QStringLiteral("a"), 0, journal, true);
        // The background work and the delayed retry create stretches where nothing in the test
        // holds the chain, and b must survive them to be completed.
        auto b = process(QStringLiteral("b"), 1, journal, true);
        b->setRetryCountIfHasError(1);
        b->setRetryIntervalIfHasError(20);
        watched = b;
        ZVSyncProcess::linkWithProcesses({a, b});
        a->execOperationWithEnd([&journal] { ++journal.ends; });
    } // the builder lets go of the list at once
    ASSERT_TRUE(testsupport::waitFor([&] { return journal.ends == 1; }));
    EXPECT_EQ(journal.events, (texts({"a:ok", "b:ok"})));
    // The count goes up inside the end block, when the code calling it may still hold the process.
    // Running the queued events lets that finish before the check below.
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_TRUE(watched.expired()) << "nothing holds a chain once it has ended";
}

TEST(SyncProcessChainTest, ProcessesNameThemselvesByTheirClass)
{
    EXPECT_EQ(ZVSyncPreProcess().processName(), QStringLiteral("ZVSyncPreProcess"));
    EXPECT_EQ(ZVSyncSufProcess().processName(), QStringLiteral("ZVSyncSufProcess"));
}

} // namespace
