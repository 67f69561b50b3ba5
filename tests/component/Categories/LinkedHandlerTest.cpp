// Keyed chains of handlers whose steps run one after another.

#include "Categories/MyLinkedHandler.h"
#include "Categories/NSObject+LinkedHandler.h"
#include "platform/Dispatch.h"
#include "support/TestSupport.h"

#include <QThreadPool>
#include <QUuid>
#include <gtest/gtest.h>

using namespace NSObjectLinkedHandler;

namespace {

// The tables are shared by the whole process and some tests leave their chains in them, so a key
// of its own keeps a test from meeting another's handlers.
QString freshKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

TEST(LinkedHandlerTablesTest, AChainOfOneIsFirstAndLast)
{
    const QString key = freshKey();
    const Handler a = linkedHandler();
    EXPECT_NE(dynamic_cast<LinkedHandlerDelegate *>(a.get()), nullptr);
    EXPECT_NE(qobject_cast<MyLinkedHandler *>(a.get()), nullptr);
    // Registering the first handler also enters it as the last, so a caller can append through the
    // last entry straight away.
    setFirstLinkedHandlerForKey(a, key);
    EXPECT_EQ(firstLinkedHandlerForKey(key), a);
    EXPECT_EQ(lastLinkedHandlerForKey(key), a);
    EXPECT_EQ(sharedFirstLinkedHandlers().value(key), a);
    EXPECT_EQ(sharedLastLinkedHandlers().value(key), a);
}

TEST(LinkedHandlerTablesTest, AppendingMovesTheEndAndLinksInOrder)
{
    const QString key = freshKey();
    const Handler a = linkedHandler(), b = linkedHandler(), c = linkedHandler();
    setFirstLinkedHandlerForKey(a, key);
    // The last entry is looked up anew for each append, because appending moves it: from a to b
    // here, then from b to c. No key is passed; the handler appended to is enough to find the
    // entry to move.
    EXPECT_TRUE(appendLinkedHandler(lastLinkedHandlerForKey(key).get(), b));
    EXPECT_TRUE(appendLinkedHandler(lastLinkedHandlerForKey(key).get(), c));
    EXPECT_EQ(firstLinkedHandlerForKey(key), a);
    EXPECT_EQ(lastLinkedHandlerForKey(key), c);
    EXPECT_EQ(next(a.get()), b);
    EXPECT_EQ(next(b.get()), c);
    EXPECT_EQ(next(c.get()), nullptr);
    // Appending nothing changes nothing.
    EXPECT_FALSE(appendLinkedHandler(c.get(), nullptr));
    EXPECT_EQ(lastLinkedHandlerForKey(key), c);
}

TEST(LinkedHandlerTablesTest, EmptyKeysAndMissingHandlersRegisterNothing)
{
    const Handler a = linkedHandler();
    setFirstLinkedHandlerForKey(a, QString());
    setLastLinkedHandlerForKey(a, QString());
    EXPECT_EQ(firstLinkedHandlerForKey(QString()), nullptr);
    EXPECT_EQ(lastLinkedHandlerForKey(QString()), nullptr);
    const QString key = freshKey();
    setFirstLinkedHandlerForKey(nullptr, key);
    EXPECT_EQ(firstLinkedHandlerForKey(key), nullptr);
    EXPECT_EQ(lastLinkedHandlerForKey(QStringLiteral("never registered")), nullptr);
    // Chains left by other tests may still be in the shared table, so it need not be empty; what
    // matters is that the empty key is absent.
    EXPECT_TRUE(sharedFirstLinkedHandlers().isEmpty() || !sharedFirstLinkedHandlers().contains(QString()));
}

TEST(LinkedHandlerTablesTest, RemovingTheKeyRemovesBothEntriesAndFreesTheChain)
{
    const QString key = freshKey();
    // Weak pointers watch the handlers without keeping them alive.
    std::weak_ptr<QObject> weakA, weakB;
    {
        // The strong handles end with this block, so afterwards the handlers live by the tables
        // and the link from a to b alone.
        const Handler a = linkedHandler(), b = linkedHandler();
        weakA = a;
        weakB = b;
        setFirstLinkedHandlerForKey(a, key);
        appendLinkedHandler(a.get(), b);
        // The block captures no handler. One that captured b would be held by b itself, and the
        // two would keep each other from being freed.
        setActionBlock(b.get(), [](const Handler &) {});
    }
    EXPECT_FALSE(weakB.expired()); // kept by the tables and the link
    // Removing by the first entry clears the last one too. With no table holding a, it is freed,
    // and its link to b goes with it.
    removeFirstLinkedHandlerForKey(key);
    EXPECT_EQ(firstLinkedHandlerForKey(key), nullptr);
    EXPECT_EQ(lastLinkedHandlerForKey(key), nullptr);
    EXPECT_TRUE(weakA.expired());
    EXPECT_TRUE(weakB.expired());
}

TEST(LinkedHandlerTablesTest, RemovingTheLastEntryKeepsTheFirst)
{
    const QString key = freshKey();
    const Handler a = linkedHandler();
    setFirstLinkedHandlerForKey(a, key);
    // Removal works one way only: dropping the last entry leaves the first, whereas dropping the
    // first drops both.
    removeLastLinkedHandlerForKey(key);
    EXPECT_EQ(firstLinkedHandlerForKey(key), a);
    EXPECT_EQ(lastLinkedHandlerForKey(key), nullptr);
    setLastLinkedHandlerForKey(a, key);
    EXPECT_EQ(lastLinkedHandlerForKey(key), a);
}

TEST(LinkedHandlerTablesTest, RegisteringAgainReplacesTheOldChain)
{
    const QString key = freshKey();
    const Handler a = linkedHandler(), b = linkedHandler(), fresh = linkedHandler();
    setFirstLinkedHandlerForKey(a, key);
    appendLinkedHandler(a.get(), b);
    // A new first handler must also take over the last entry. If b stayed there, later steps would
    // be appended to the old chain and never be reached from fresh.
    setFirstLinkedHandlerForKey(fresh, key);
    EXPECT_EQ(firstLinkedHandlerForKey(key), fresh);
    EXPECT_EQ(lastLinkedHandlerForKey(key), fresh);
}

TEST(LinkedHandlerMisuseTest, AppendingToANonLastHandlerIsReportedNotFatal)
{
    const QString key = freshKey();
    const Handler a = linkedHandler(), c = linkedHandler(), late = linkedHandler();
    setFirstLinkedHandlerForKey(a, key);
    // From here on c is the last handler, so a is no longer a valid place to append.
    appendLinkedHandler(a.get(), c);
    // Inside an event handler, as a step's callback on the main queue would be.
    bool ran = false;
    // Starts as true so that the false expected below can only come from the call.
    bool answer = true;
    // The block writes to locals by reference, so the test has to wait for it before they go out
    // of scope.
    platform::Dispatch::main([&] {
        answer = appendLinkedHandler(a.get(), late);
        ran = true;
    });
    ASSERT_TRUE(testsupport::waitFor([&] { return ran; }));
    EXPECT_FALSE(answer);
    EXPECT_EQ(next(a.get()), late); // the link is made all the same
    EXPECT_EQ(lastLinkedHandlerForKey(key), c);
}

TEST(LinkedHandlerValuesTest, EveryObjectCanCarryALinkAndAnAction)
{
    // A plain QObject, not made by linkedHandler(), shows that link and action do not depend on
    // the handler's class.
    QObject plain;
    const Handler b = linkedHandler();
    EXPECT_EQ(next(&plain), nullptr);
    EXPECT_FALSE(actionBlock(&plain));
    setNext(&plain, b);
    int calls = 0;
    setActionBlock(&plain, [&](const Handler &) { ++calls; });
    EXPECT_EQ(next(&plain), b);
    // Passing null is fine here because this block ignores its argument.
    actionBlock (&plain)(nullptr);
    EXPECT_EQ(calls, 1);
    setNext(&plain, nullptr);
    EXPECT_EQ(next(&plain), nullptr);
}

// A chain whose steps each finish later, on a pool thread, and start the next
// step from the main queue; the last step ends the operation.
TEST(LinkedHandlerRunTest, StepsRunOneAfterAnotherInAppendOrder)
{
    const QString key = freshKey();
    QStringList order;
    // Plain ints are enough: the counters change in the step blocks and the main-queue callbacks,
    // while the pool thread merely passes the work on.
    int running = 0;
    int mostRunning = 0;
    bool ended = false;
    for (int i = 0; i < 5; ++i) {
        const Handler h = linkedHandler();
        // i is copied because it changes with the loop and is gone when the block runs. The locals
        // taken by reference last until the wait below is over.
        setActionBlock(h.get(), [&, i, key](const Handler &self) {
            ++running;
            mostRunning = std::max(mostRunning, running);
            order.append(QString::number(i));
            // The callbacks carry their own strong handle to the next step, so it stays alive
            // until its turn.
            const Handler following = next(self.get());
            platform::Dispatch::global([&, following, key] {
                platform::Dispatch::main([&, following, key] {
                    // The count has to drop before the next step starts; otherwise mostRunning
                    // would reach 2 although the steps do not overlap.
                    --running;
                    // After step 4 there is no next handler, so following is null and the run
                    // answers false. That is how the chain learns it has ended and removes its
                    // key.
                    if (!runLinkedHandler(following)) {
                        removeFirstLinkedHandlerForKey(key);
                        ended = true;
                    }
                });
            });
        });
        if (i == 0)
            setFirstLinkedHandlerForKey(h, key);
        else
            appendLinkedHandler(lastLinkedHandlerForKey(key).get(), h);
    }
    // This returns once step 0 has started the work, long before the chain is done, hence the wait
    // for ended.
    EXPECT_TRUE(runLinkedHandler(firstLinkedHandlerForKey(key)));
    ASSERT_TRUE(testsupport::waitFor([&] { return ended; }));
    EXPECT_EQ(order.join(QLatin1Char(',')), QStringLiteral("0,1,2,3,4"));
    EXPECT_EQ(mostRunning, 1);
    EXPECT_EQ(firstLinkedHandlerForKey(key), nullptr);
}

TEST(LinkedHandlerRunTest, StoppingEarlyLeavesLaterStepsUnrun)
{
    const QString key = freshKey();
    QStringList ran;
    const Handler first = linkedHandler(), second = linkedHandler();
    setActionBlock(first.get(), [&](const Handler &) {
        ran.append(QStringLiteral("first"));
        // The key is removed while its own step is running. The local handles keep both handlers
        // alive, so second stays unrun because it is no longer looked up, not because it was
        // freed.
        removeFirstLinkedHandlerForKey(key); // the user stopped the operation
    });
    setActionBlock(second.get(), [&](const Handler &) { ran.append(QStringLiteral("second")); });
    setFirstLinkedHandlerForKey(first, key);
    appendLinkedHandler(first.get(), second);
    runLinkedHandler(firstLinkedHandlerForKey(key));
    // The lookup now gives null, and running null answers false without calling a step.
    EXPECT_FALSE(runLinkedHandler(firstLinkedHandlerForKey(key)));
    EXPECT_EQ(ran, QStringList{QStringLiteral("first")});
}

} // namespace
