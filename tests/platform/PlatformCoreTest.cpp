/*
 * Exercises small platform services through their public calls: notifications, property lists,
 * user defaults, dispatch queues, localization, system information, the clock, the prompter and
 * rectangle geometry. A test typically builds its own objects or files, drives them and checks
 * what comes back. The clock override, the current prompter and the standard and suite defaults
 * are reached through static calls, so what one test leaves there can be seen by the next. The
 * clock and prompter tests therefore undo their settings before they end. The dispatch tests
 * collect results from other threads through atomics, a mutex, or the ordering the queue itself
 * gives.
 */
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/Geometry.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "platform/PropertyList.h"
#include "platform/SystemInfo.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

using namespace platform;

TEST(NotificationCenterTest, DeliversByNameAndObjectAndDropsDeadOwners)
{
    NotificationCenter center;
    QObject sender;
    QObject other;
    QStringList seen;
    auto *owner = new QObject;
    // A null object means any sender, so the post from `other` arrives here, while the "B"
    // observer below is bound to `sender`.
    center.addObserver(owner, QStringLiteral("A"), nullptr, [&](const Notification &n) {
        // The value of "k" is appended to the name, so the first post is recorded as "A1" and a
        // delivery without "k" would be recorded as plain "A".
        seen << n.name + n.userInfo.value(QStringLiteral("k")).toString();
    });
    center.addObserver(owner, QStringLiteral("B"), &sender, [&](const Notification &n) { seen << n.name; });
    center.post(QStringLiteral("A"), &other, {{QStringLiteral("k"), QStringLiteral("1")}});
    center.post(QStringLiteral("B"), &other);  // wrong sender
    center.post(QStringLiteral("B"), &sender); // right sender
    center.post(QStringLiteral("C"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("A1"), QStringLiteral("B")}));
    // Deleting the owner must take both of its registrations away; no removeObserver call is made,
    // and a handler left behind would add a third entry to `seen`.
    delete owner;
    center.post(QStringLiteral("A"));
    EXPECT_EQ(seen.size(), 2);
    EXPECT_EQ(center.observerCount(), 0);
}

TEST(NotificationCenterTest, HandlerMayRemoveLaterObservers)
{
    NotificationCenter center;
    QObject a;
    QObject b;
    int bCalls = 0;
    // Registration order matters: a's handler runs first and removes b while the same post is
    // still going through its observers. A post that walked a copy taken beforehand without
    // checking it again would still call b.
    center.addObserver(&a, QStringLiteral("N"), nullptr, [&](const Notification &) { center.removeObserver(&b); });
    center.addObserver(&b, QStringLiteral("N"), nullptr, [&](const Notification &) { ++bCalls; });
    center.post(QStringLiteral("N"));
    EXPECT_EQ(bCalls, 0);
}

TEST(PropertyListTest, RoundTripsEveryTypeInXmlAndBinary)
{
    // The 45 milliseconds at the end tell the formats apart: XML must give back 1520283429000 and
    // binary 1520283429045.
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(1520283429045, QTimeZone::utc());
    const QVariantMap value{{QStringLiteral("text"), QStringLiteral("h\u00e9llo \u4e2d")},
                            {QStringLiteral("int"), qint64(-42)},
                            {QStringLiteral("big"), qint64(1) << 40},
                            {QStringLiteral("real"), 2.5},
                            {QStringLiteral("bool"), true},
                            {QStringLiteral("date"), date},
                            {QStringLiteral("data"), QByteArray("\x00\x01\xff", 3)},
                            {QStringLiteral("list"), QVariantList{qint64(1), QStringLiteral("two")}},
                            {QStringLiteral("dict"), QVariantMap{{QStringLiteral("x"), qint64(1)}}}};
    for (auto format : {PropertyList::Format::Xml, PropertyList::Format::Binary}) {
        const QByteArray data = PropertyList::toData(value, format);
        ASSERT_FALSE(data.isEmpty());
        // No format is passed in, so the reader has to tell XML from binary by the bytes alone.
        auto back = PropertyList::fromData(data);
        ASSERT_TRUE(back.has_value());
        const QVariantMap map = back->toMap();
        EXPECT_EQ(map.value(QStringLiteral("text")).toString(), value.value(QStringLiteral("text")).toString());
        EXPECT_EQ(map.value(QStringLiteral("int")).toLongLong(), -42);
        EXPECT_EQ(map.value(QStringLiteral("big")).toLongLong(), qint64(1) << 40);
        EXPECT_DOUBLE_EQ(map.value(QStringLiteral("real")).toDouble(), 2.5);
        EXPECT_TRUE(map.value(QStringLiteral("bool")).toBool());
        // XML dates carry whole seconds; binary ones keep the milliseconds.
        const qint64 expected =
            format == PropertyList::Format::Xml ? date.toSecsSinceEpoch() * 1000 : date.toMSecsSinceEpoch();
        EXPECT_EQ(map.value(QStringLiteral("date")).toDateTime().toMSecsSinceEpoch(), expected);
        // The length is given because the first byte is zero; without it the literal would be
        // taken as an empty string.
        EXPECT_EQ(map.value(QStringLiteral("data")).toByteArray(), QByteArray("\x00\x01\xff", 3));
        EXPECT_EQ(map.value(QStringLiteral("list")).toList().size(), 2);
        EXPECT_EQ(map.value(QStringLiteral("dict")).toMap().value(QStringLiteral("x")).toLongLong(), 1);
    }
}

TEST(PropertyListTest, GarbageIsAParseError)
{
    Error error;
    EXPECT_FALSE(PropertyList::fromData("not a plist", &error).has_value());
    EXPECT_EQ(error.domain(), PropertyList::ErrorDomain);
    // The same Error is used again, so this call has to replace what the parse failure left in it.
    EXPECT_FALSE(PropertyList::readFile(testsupport::homeDir() + QStringLiteral("/missing.plist"), &error));
    EXPECT_EQ(error.code(), PropertyList::ReadError);
}

TEST(UserDefaultsTest, RegisteredDefaultsAndPersistenceAcrossInstances)
{
    testsupport::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("d.plist"));
    UserDefaults a(path);
    a.registerDefaults({{QStringLiteral("Flag"), true}, {QStringLiteral("Delay"), 1.05}});
    EXPECT_TRUE(a.boolForKey(QStringLiteral("Flag")));
    // A registered value answers reads but does not count as a stored key.
    EXPECT_FALSE(a.containsKey(QStringLiteral("Flag")));
    // A stored false must win over the registered true, so a lookup has to ask whether the key is
    // stored, not whether its value is true.
    a.setBoolForKey(false, QStringLiteral("Flag"));
    a.setObjectForKey(QStringLiteral("\u00e9t\u00e9"), QStringLiteral("Name"));
    EXPECT_FALSE(a.boolForKey(QStringLiteral("Flag")));

    // Opened while `a` is still alive and without a call to save, so the setters alone must have
    // made the values visible.
    UserDefaults b(path); // another process's view of the same file
    EXPECT_FALSE(b.boolForKey(QStringLiteral("Flag")));
    EXPECT_EQ(b.stringForKey(QStringLiteral("Name")), QStringLiteral("\u00e9t\u00e9"));
    EXPECT_DOUBLE_EQ(b.doubleForKey(QStringLiteral("Delay")), 0.0); // registration is per instance

    b.setIntegerForKey(7, QStringLiteral("Count"));
    // `a` has already read and written this file, so it must notice the later change rather than
    // answer from values it loaded earlier.
    EXPECT_EQ(a.integerForKey(QStringLiteral("Count")), 7); // a sees b's write
    a.removeObjectForKey(QStringLiteral("Flag"));
    EXPECT_TRUE(a.boolForKey(QStringLiteral("Flag"))); // back to the registered value
}

TEST(UserDefaultsTest, StandardAndSuiteLiveUnderTheConfigFolder)
{
    // The same key gets 1 here and 2 in the suite, so a store shared by both would fail one of the
    // reads below.
    UserDefaults::standard().setObjectForKey(1, QStringLiteral("X"));
    UserDefaults::suite(QStringLiteral("group.test")).setObjectForKey(2, QStringLiteral("X"));
    EXPECT_TRUE(
        UserDefaults::standard().filePath().startsWith(testsupport::homeDir() + QStringLiteral("/.config/Tandemo/")));
    // Addresses are compared: asking twice for one suite name must give the same instance.
    EXPECT_EQ(&UserDefaults::suite(QStringLiteral("group.test")), &UserDefaults::suite(QStringLiteral("group.test")));
    EXPECT_EQ(UserDefaults::suite(QStringLiteral("group.test")).integerForKey(QStringLiteral("X")), 2);
    EXPECT_EQ(UserDefaults::standard().integerForKey(QStringLiteral("X")), 1);
}

TEST(DispatchTest, SerialQueueRunsInOrderOneAtATime)
{
    Dispatch::SerialQueue queue(QStringLiteral("test"));
    // A plain list and a plain bool are enough because the queue runs one block at a time; blocks
    // that overlapped would race on both.
    QList<int> order;
    QAtomicInt concurrent = 0;
    bool overlapped = false;
    for (int i = 0; i < 200; ++i) {
        queue.async([&, i] {
            // fetchAndAddRelaxed returns the value before the addition, so anything but 0 means
            // another block was between its two additions.
            if (concurrent.fetchAndAddRelaxed(1) != 0)
                overlapped = true;
            order.append(i);
            concurrent.fetchAndAddRelaxed(-1);
        });
    }
    int inside = -1;
    // The outer sync waits behind the 200 blocks queued before it, so the size read inside is 200
    // and the list can then be read from this thread without a lock.
    queue.sync([&] { queue.sync([&] { inside = order.size(); }); }); // re-entrant sync does not deadlock
    EXPECT_EQ(inside, 200);
    EXPECT_FALSE(overlapped);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(order[i], i);
}

// Every index once, in ranges of at least the minimum (but for a short loop
// run whole), on at most four threads with the caller among them; a pool
// thread may use it while every other pool thread waits for it.
TEST(DispatchTest, ApplyRunsEachIndexOnceOnAFewThreadsAndWaitsForThem)
{
    struct Case
    {
        size_t count;
        size_t minimum;
        size_t threads; // expected
    };
    // The expected thread count follows the whole minimums that fit, up to four: 25 / 10 gives 2,
    // 100000 / 512 gives 195 and is held to 4. Nine items under a minimum of 10 run whole on one
    // thread, a minimum of 0 still spreads 8 items over 4, and a count of 0 never calls the body.
    for (const Case c : {Case{0, 10, 0}, Case{1, 10, 1}, Case{9, 10, 1}, Case{20, 10, 2}, Case{25, 10, 2},
                         Case{100000, 512, 4}, Case{8, 0, 4}}) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << ", minimum " << c.minimum);
        std::vector<std::atomic<int>> seen(c.count);
        QMutex mutex;
        QSet<Qt::HANDLE> threads;
        // With nothing to run the body is not called, so the caller counts as having taken part
        // from the start.
        bool callerTookPart = c.count == 0;
        size_t shortest = c.count;
        const Qt::HANDLE caller = QThread::currentThreadId();
        Dispatch::apply(c.count, c.minimum, [&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i)
                ++seen[i];
            // Taken after the loop so that the ranges can overlap in time; `seen` is atomic, and
            // the lock guards only the three variables below.
            QMutexLocker lock(&mutex);
            threads.insert(QThread::currentThreadId());
            callerTookPart = callerTookPart || QThread::currentThreadId() == caller;
            shortest = std::min(shortest, to - from);
        });
        EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](const std::atomic<int> &n) { return n == 1; }));
        EXPECT_EQ(size_t(threads.size()), c.threads);
        EXPECT_TRUE(callerTookPart);
        // A loop run whole may be shorter than the minimum, as 9 is under 10, so the length is
        // checked only when the work was split.
        if (c.threads > 1 && c.minimum > 0) {
            EXPECT_GE(shortest, c.minimum);
        }
    }

    // Every pool thread calls it at once: none waits for another pool thread.
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    std::atomic<int> done = 0;
    for (int i = 0; i < 2; ++i)
        pool.start([&] {
            std::atomic<size_t> sum = 0;
            // The lengths of the ranges are added up, so a total of 10000 shows that apply
            // returned after all of them had run.
            Dispatch::apply(10000, 100, [&](size_t from, size_t to) { sum += to - from; });
            if (sum == 10000)
                ++done;
        });
    // The limit is in milliseconds: tasks that block each other are reported after ten seconds.
    ASSERT_TRUE(pool.waitForDone(10000));
    EXPECT_EQ(done, 2);
}

TEST(DispatchTest, MainAndAfterRunOnTheMainThreadUnlessContextIsGone)
{
    bool ranMain = false;
    bool ranAfter = false;
    bool ranDead = false;
    auto *context = new QObject;
    Dispatch::global([&] { Dispatch::main([&] { ranMain = Dispatch::isMainThread(); }); });
    Dispatch::after(20, [&] { ranAfter = true; });
    Dispatch::after(
        10, [&] { ranDead = true; }, context);
    // Deleted before this thread gets back to its event loop, so the block due in 10 ms cannot
    // have run yet and has to be dropped.
    delete context;
    // ranAfter is due at 20 ms, later than the dropped block's 10 ms, so that block has had its
    // chance to run before ranDead is checked.
    EXPECT_TRUE(testsupport::waitFor([&] { return ranMain && ranAfter; }));
    EXPECT_FALSE(ranDead);
}

TEST(LocalizationTest, MissingKeyStandsForItself)
{
    EXPECT_EQ(Localization::string(QStringLiteral("No.Such.Key")), QStringLiteral("No.Such.Key"));
    EXPECT_EQ(L(QStringLiteral("Tandemo")), QStringLiteral("Tandemo"));
}

TEST(SystemInfoTest, PlatformUUIDIsFormattedUpperCase)
{
    testsupport::TempDir dir;
    // The 32 digits end in a newline, which must not reach the result; they are grouped 8-4-4-4-12
    // and put in upper case.
    const QString path = dir.writeFile(QStringLiteral("machine-id"), "0123456789abcdef0123456789abcdef\n");
    EXPECT_EQ(SystemInfo::platformUUIDFromFile(path), QStringLiteral("01234567-89AB-CDEF-0123-456789ABCDEF"));
    const QString bad = dir.writeFile(QStringLiteral("bad"), "xyz");
    EXPECT_TRUE(SystemInfo::platformUUIDFromFile(bad).isEmpty());
}

TEST(ClockTest, OverrideIsSeenAndCleared)
{
    const QDateTime fixed(QDate(2020, 1, 31), QTime(23, 59, 59));
    Clock::setOverride([fixed] { return fixed; });
    EXPECT_EQ(Clock::now(), fixed);
    // An empty function removes the override. Left in place, it would freeze the clock for later
    // tests in the same process.
    Clock::setOverride({});
    // The fixed date lies in 2020, so a later year shows that the real clock answers again.
    EXPECT_GT(Clock::now().date().year(), 2020);
}

TEST(PrompterTest, ScriptedAnswersInOrderThenDefault)
{
    ScriptedPrompter prompter;
    Prompter::setCurrent(&prompter);
    // One answer is queued for two alerts: the first gets button 1 with the box ticked, the second
    // finds the queue empty and gets button 0.
    prompter.queueAlertAnswer(1, true);
    AlertRequest request;
    request.title = QStringLiteral("Q");
    request.buttons = {QStringLiteral("Yes"), QStringLiteral("No")};
    const AlertAnswer first = Prompter::current().runAlert(request);
    EXPECT_EQ(first.buttonIndex, 1);
    EXPECT_TRUE(first.checkboxState);
    EXPECT_EQ(Prompter::current().runAlert(request).buttonIndex, 0);
    EXPECT_EQ(prompter.askedAlerts().size(), 2);
    // The prompter lives on this test's stack, so the pointer to it must be withdrawn before it
    // goes out of scope.
    Prompter::setCurrent(nullptr);
}

TEST(GeometryTest, FlipsBetweenBottomLeftAndTopLeft)
{
    // Only y changes: 100 - 20 - 40 = 40. Flipping twice restores the rectangle, as in the next
    // line, where y goes from 2 to 50 - 2 - 4 = 44 and back to 2.
    EXPECT_EQ(Geometry::flipped(QRectF(10, 20, 30, 40), 100), QRectF(10, 40, 30, 40));
    EXPECT_EQ(Geometry::flipped(Geometry::flipped(QRectF(1, 2, 3, 4), 50), 50), QRectF(1, 2, 3, 4));
}
