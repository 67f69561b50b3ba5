// The sleep watcher: the going-to-sleep half of logind's signal posts the
// sleep notification once, on the main thread, whichever thread delivers it;
// the waking half posts nothing; open popovers close on it; on a real bus it
// follows logind's name and no one else's; without a bus it stays idle.
#include "shell/TDSleepWatcher.h"

#include "Views/ZVArrowPopover/ZVArrowPopover.h"
#include "app/support/PrivateBusDaemon.h"
#include "platform/NotificationCenter.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using testsupport::waitFor;

namespace {

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");

// Counts the sleep notifications and the threads they arrive on.
struct SleepRecorder
{
    SleepRecorder()
    {
        platform::NotificationCenter::defaultCenter().addObserver(
            &owner, TDSleepWatcher::willSleepNotification(), nullptr, [this](const platform::Notification &) {
                ++posts;
                if (QThread::currentThread() != QCoreApplication::instance()->thread())
                    ++offMainThread;
            });
    }
    QObject owner;
    int posts = 0;
    int offMainThread = 0;
};

// Lets everything already queued to the main thread run.
void drainMainQueue()
{
    bool reached = false;
    QObject context;
    QMetaObject::invokeMethod(
        &context, [&] { reached = true; }, Qt::QueuedConnection);
    waitFor([&] { return reached; });
}

} // namespace

struct DeliveryCase
{
    const char *name;
    bool start;
    bool fromWorkerThread;
    int expectedPosts;
};

void PrintTo(const DeliveryCase &c, std::ostream *os)
{
    *os << c.name;
}

class SleepWatcherDelivery : public ::testing::TestWithParam<DeliveryCase>
{
};

TEST_P(SleepWatcherDelivery, PostsOnceOnTheMainThreadOnlyWhenSleepStarts)
{
    const DeliveryCase c = GetParam();
    SleepRecorder recorder;
    TDSleepWatcher watcher;
    if (c.fromWorkerThread) {
        QThread *worker = QThread::create([&] { watcher.prepareForSleep(c.start); });
        worker->start();
        ASSERT_TRUE(worker->wait(5000));
        delete worker;
    } else {
        watcher.prepareForSleep(c.start);
        // Delivered on the main thread, the notification is out before the call returns.
        EXPECT_EQ(recorder.posts, c.expectedPosts);
    }
    drainMainQueue();
    EXPECT_EQ(recorder.posts, c.expectedPosts);
    EXPECT_EQ(recorder.offMainThread, 0);
}

INSTANTIATE_TEST_SUITE_P(Sleep, SleepWatcherDelivery,
                         ::testing::Values(DeliveryCase{"SleepOnMainThread", true, false, 1},
                                           DeliveryCase{"WakeOnMainThread", false, false, 0},
                                           DeliveryCase{"SleepFromWorker", true, true, 1},
                                           DeliveryCase{"WakeFromWorker", false, true, 0}),
                         testsupport::CaseName());

TEST(SleepWatcherPopover, AShownPopoverClosesWhenSleepStartsAndStaysOpenOnWake)
{
    QWidget window;
    window.setGeometry(100, 100, 400, 300);
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.isVisible(); }));

    QObject owner;
    auto *content = new QWidget;
    content->resize(100, 50);
    auto *popover = new ZVArrowPopover(content, nullptr, &owner);
    popover->setAnimates(false);
    popover->displayPopoverInWindowAtPoint(&window, QPointF(200, 100));
    ASSERT_TRUE(popover->isVisible());

    TDSleepWatcher watcher;
    watcher.prepareForSleep(false);
    EXPECT_TRUE(popover->isVisible());
    watcher.prepareForSleep(true);
    EXPECT_FALSE(popover->isVisible());
}

TEST(SleepWatcherBus, WithoutABusItStaysIdle)
{
    testsupport::TempDir dir;
    const QDBusConnection missing = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=%1").arg(dir.filePath(QStringLiteral("no-bus"))), QStringLiteral("missing"));
    TDSleepWatcher watcher;
    EXPECT_FALSE(watcher.start(missing));
    EXPECT_FALSE(watcher.isWatching());
    watcher.stop();
    QDBusConnection::disconnectFromBus(QStringLiteral("missing"));
}

// A private bus daemon stands in for the system bus; a second connection
// plays logind, taking and giving up logind's name.
class SleepWatcherOnBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        daemon = std::make_unique<PrivateBusDaemon>(dir.path());
        if (!daemon->started())
            GTEST_SKIP() << "dbus-daemon is not available";
        address = daemon->address();
        ASSERT_FALSE(address.isEmpty());
    }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
        QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
        daemon.reset();
    }
    void emitPrepareForSleep(QDBusConnection &bus, bool start)
    {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("PrepareForSleep"));
        signal << start;
        ASSERT_TRUE(bus.send(signal));
    }

    testsupport::TempDir dir;
    std::unique_ptr<PrivateBusDaemon> daemon;
    QString address;
};

// Counts every PrepareForSleep on the bus, whoever sends it.
class SignalProbe : public QObject
{
    Q_OBJECT
public:
    int seen = 0;
public Q_SLOTS:
    void prepareForSleep(bool) { ++seen; }
};

TEST_F(SleepWatcherOnBus, FollowsLogindsNameOnly)
{
    QDBusConnection watcherBus = QDBusConnection::connectToBus(address, QStringLiteral("watcher"));
    QDBusConnection logind = QDBusConnection::connectToBus(address, QStringLiteral("logind"));
    ASSERT_TRUE(watcherBus.isConnected());
    ASSERT_TRUE(logind.isConnected());
    ASSERT_TRUE(logind.registerService(kLogind));

    SleepRecorder recorder;
    TDSleepWatcher watcher;
    ASSERT_TRUE(watcher.start(watcherBus));
    EXPECT_TRUE(watcher.isWatching());
    SignalProbe probe;
    ASSERT_TRUE(watcherBus.connect(QString(), kPath, kInterface, QStringLiteral("PrepareForSleep"), &probe,
                                   SLOT(prepareForSleep(bool))));

    // Sleep and wake from logind, sleep from a peer that no longer owns
    // logind's name, then sleep from logind again.
    emitPrepareForSleep(logind, true);
    emitPrepareForSleep(logind, false);
    ASSERT_TRUE(waitFor([&] { return probe.seen == 2; }));
    ASSERT_TRUE(logind.unregisterService(kLogind));
    emitPrepareForSleep(logind, true);
    ASSERT_TRUE(waitFor([&] { return probe.seen == 3; }));
    ASSERT_TRUE(logind.registerService(kLogind));
    emitPrepareForSleep(logind, true);
    ASSERT_TRUE(waitFor([&] { return probe.seen == 4 && recorder.posts >= 2; }));
    drainMainQueue();
    EXPECT_EQ(recorder.posts, 2);
    EXPECT_EQ(recorder.offMainThread, 0);

    // Stopped, it hears nothing more.
    watcher.stop();
    EXPECT_FALSE(watcher.isWatching());
    emitPrepareForSleep(logind, true);
    ASSERT_TRUE(waitFor([&] { return probe.seen == 5; }));
    drainMainQueue();
    EXPECT_EQ(recorder.posts, 2);
}

#include "SleepWatcherTest.moc"
