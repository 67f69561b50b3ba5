// A result a sync process starts making before it runs (the library's and
// the phone's listings, made while the record is read): whoever takes it gets
// it exactly once, whether it came before the taking or after, from any
// thread.

#include "sync/ZVSyncPreProcesses.h"

#include <QString>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(SyncEarlyResult, ATakerGetsTheResultOnceWhetherItCameBeforeOrAfter)
{
    for (const bool setFirst : {true, false}) {
        ZVSyncEarlyResult<QString> early;
        QStringList got;
        if (setFirst)
            early.set(QStringLiteral("listing"));
        const bool atOnce = early.take([&got](QString value) { got.append(value); });
        EXPECT_EQ(atOnce, setFirst);
        if (!setFirst) {
            EXPECT_TRUE(got.isEmpty());
            early.set(QStringLiteral("listing"));
        }
        EXPECT_EQ(got, QStringList{QStringLiteral("listing")}) << "set first: " << setFirst;
    }
}

TEST(SyncEarlyResult, AResultMadeOnAnotherThreadReachesATakerWaitingForIt)
{
    for (int round = 0; round < 200; ++round) {
        ZVSyncEarlyResult<int> early;
        std::atomic<int> got{0};
        std::atomic<int> calls{0};
        std::thread maker([&early] { early.set(42); });
        early.take([&](int value) {
            got = value;
            ++calls;
        });
        maker.join();
        ASSERT_EQ(calls.load(), 1);
        ASSERT_EQ(got.load(), 42);
    }
}
