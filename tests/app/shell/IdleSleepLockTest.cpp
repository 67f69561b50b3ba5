// The lock against idle sleep: the first open of a phone asks logind for an
// "idle" inhibitor lock in "block" mode and holds it while the application
// runs, also after the phone is closed; ending it (or the application going)
// gives it up. A stand-in logind (python3-dbusmock's logind template) runs on
// a private bus that the test names as the system bus. Without logind the
// application carries on and says so once.
#include "support/TestSupport.h"

#include "app/support/PrivateBusDaemon.h"

#include "Utils/ZVLogger.h"
#include "shell/AppDelegate.h"
#include "shell/TDIdleSleepInhibitor.h"
#include "window/TDMasterWindowController.h"
#include "zorviacore/ZVDeviceClient.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

using testsupport::waitFor;

namespace {

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kProbe = QStringLiteral("idle-lock-probe");

// Points the process's system bus at an address while it lives.
class SystemBusAddress
{
public:
    // Whether the variable was set is kept apart from its value, because qgetenv gives an empty
    // result both for an unset variable and for an empty one. Both are read before the body
    // overwrites them.
    explicit SystemBusAddress(const QString &address)
        : m_had(qEnvironmentVariableIsSet("DBUS_SYSTEM_BUS_ADDRESS")), m_old(qgetenv("DBUS_SYSTEM_BUS_ADDRESS"))
    {
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
    }
    // Puts the earlier state back, so objects can nest: when an inner one goes, the address set by
    // the outer one applies again.
    ~SystemBusAddress()
    {
        if (m_had)
            qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_old);
        else
            qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }

private:
    bool m_had;
    QByteArray m_old;
};

// A private bus daemon; with `withLogind` a stand-in logind serves on it.
class PrivateSystemBus : public ::testing::Test
{
protected:
    // A skip or a failed ASSERT leaves only this method, so a caller has to check IsSkipped() and
    // HasFatalFailure() before going on.
    void startBus()
    {
        daemon = std::make_unique<PrivateBusDaemon>(dir.path());
        if (!daemon->started())
            GTEST_SKIP() << "dbus-daemon is not available";
        address = daemon->address();
        ASSERT_FALSE(address.isEmpty());
        // The probe connects by address and under its own name, so it does not depend on the
        // environment variable, which is changed only once this connection stands.
        probe = QDBusConnection::connectToBus(address, kProbe);
        ASSERT_TRUE(probe.isConnected());
        systemBus = std::make_unique<SystemBusAddress>(address);
    }
    void startLogind()
    {
        // The interpreter that has the Debian package's module.
        const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
                                   ? QStringLiteral("/usr/bin/python3")
                                   : QStringLiteral("python3");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address);
        logind.setProcessEnvironment(env);
        logind.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        logind.start(python, {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                              QStringLiteral("--template"), QStringLiteral("logind")});
        ASSERT_TRUE(logind.waitForStarted(5000));
        // A started process is only a running interpreter. The template can be called once its
        // name is registered on the bus, so that is what gets waited for.
        ASSERT_TRUE(waitFor([this] { return probe.interface()->isServiceRegistered(kLogind).value(); }, 20000))
            << "the stand-in logind (python3-dbusmock) did not come up";
    }
    // Also runs after a SetUp that failed or skipped, so each step has to cope with parts that
    // were never started. The clients go before the daemon they talk to, and the environment is
    // put back last.
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(kProbe);
        if (logind.state() != QProcess::NotRunning) {
            logind.terminate();
            if (!logind.waitForFinished(5000))
                logind.kill();
            // Collects the process after a kill; when terminate was enough, it has already
            // finished and this returns at once.
            logind.waitForFinished(5000);
        }
        daemon.reset();
        systemBus.reset();
    }

    // The locks logind holds: what, who, why and mode of each.
    QList<QStringList> inhibitors()
    {
        const QDBusMessage reply =
            probe.call(QDBusMessage::createMethodCall(kLogind, kPath, kInterface, QStringLiteral("ListInhibitors")));
        QList<QStringList> locks;
        // An error reply gives an empty list, just as a logind without locks does.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return locks;
        const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString what, who, why, mode;
            uint uid = 0, pid = 0;
            list.beginStructure();
            // The fields must be read in the order of the reply's structure. The uid and pid are
            // taken out in their turn but not kept, since they differ from run to run and would
            // spoil a comparison with a fixed list.
            list >> what >> who >> why >> mode >> uid >> pid;
            list.endStructure();
            locks.append({what, who, why, mode});
        }
        list.endArray();
        return locks;
    }

    testsupport::TempDir dir;
    std::unique_ptr<PrivateBusDaemon> daemon;
    QProcess logind;
    QString address;
    // QDBusConnection has no default constructor, so this is an unconnected placeholder until
    // startBus() assigns the real one.
    QDBusConnection probe{QString()};
    std::unique_ptr<SystemBusAddress> systemBus;
};

class IdleSleepLockTest : public PrivateSystemBus
{
protected:
    void SetUp() override
    {
        startBus();
        if (IsSkipped() || HasFatalFailure())
            return;
        startLogind();
    }
};

// Has no SetUp of its own: the test calls startBus() itself, after it has directed the log to its
// own folder.
class IdleSleepLockWithoutLogind : public PrivateSystemBus
{
};

// In the order inhibitors() returns: what, who, why, mode. The tests compare whole lists with it,
// so a second lock or a changed text fails them.
const QStringList TheLock{QStringLiteral("idle"), QStringLiteral("Tandemo"), QStringLiteral("Batch processing files"),
                          QStringLiteral("block")};

ZVUSBDevicePtr usbPhone(const QString &serial)
{
    auto device = ZVUSBDevicePtr::create(4660);
    device->setProperties({{QStringLiteral("USB Serial Number"), serial}});
    // The time is in seconds, hence the division; the phone counts as having arrived ten seconds
    // ago.
    device->setCreateOn(QDateTime::currentMSecsSinceEpoch() / 1000.0 - 10);
    return device;
}

} // namespace

TEST_F(IdleSleepLockTest, TheFirstOpenHoldsOneLockUntilTheApplicationGoes)
{
    auto delegate = std::make_unique<AppDelegate>();
    auto *window = new TDMasterWindowController(delegate.get());
    delegate->setMasterWindowController(window);
    delegate->setLaunchTime(QDateTime::currentMSecsSinceEpoch() / 1000.0 - 10);
    EXPECT_TRUE(inhibitors().isEmpty());

    delegate->didUSDDeviceArrived(usbPhone(QStringLiteral("SER1")));
    // The lock is not there as soon as the phone arrives; logind's answer comes through the event
    // loop, so it is polled for.
    ASSERT_TRUE(waitFor([&] { return delegate->processActivity().isHeld(); }));
    EXPECT_EQ(inhibitors(), QList<QStringList>{TheLock});

    // Closing the phone keeps it; opening another takes no second lock.
    window->closeUSBDevice(QStringLiteral("SER1"));
    ASSERT_TRUE(waitFor([&] { return window->client() == nullptr; }));
    delegate->didUSDDeviceArrived(usbPhone(QStringLiteral("SER2")));
    ASSERT_NE(window->client(), nullptr);
    EXPECT_TRUE(delegate->processActivity().isHeld());
    EXPECT_EQ(inhibitors(), QList<QStringList>{TheLock});

    window->closeUSBDevice(QStringLiteral("SER2"));
    ASSERT_TRUE(waitFor([&] { return window->client() == nullptr; }));
    // Destroying the delegate must release the lock without an explicit end. Logind notices this
    // on its own time, so the list is polled rather than read once.
    delegate.reset();
    EXPECT_TRUE(waitFor([&] { return inhibitors().isEmpty(); }));
}

TEST_F(IdleSleepLockTest, EndingTheLockGivesItUpAndItCanBeTakenAgain)
{
    TDIdleSleepInhibitor lock;
    // The second round shows that end() leaves the object fit for another begin().
    for (int round = 0; round < 2; ++round) {
        lock.begin(QStringLiteral("Tandemo"), QStringLiteral("Batch processing files"));
        ASSERT_TRUE(waitFor([&] { return lock.isHeld(); })) << "round " << round;
        EXPECT_EQ(inhibitors(), QList<QStringList>{TheLock});
        lock.end();
        // The object's own state changes within end(), so it is checked directly; only logind's
        // list needs waiting for.
        EXPECT_FALSE(lock.isHeld());
        EXPECT_FALSE(lock.isBegun());
        EXPECT_TRUE(waitFor([&] { return inhibitors().isEmpty(); })) << "round " << round;
    }
}

TEST_F(IdleSleepLockWithoutLogind, TheApplicationCarriesOnAndSaysSoOnce)
{
    testsupport::TempDir logs;
    const QString level = ZVLogger::minimumLogLevel().trimmed();
    ZVLogger::setMinimumLogLevel(QStringLiteral("INFORMATION"));
    ZVLogger::setFilenameAtFolderPath(QStringLiteral("idle.log"), logs.path());
    const auto linesSaying = [&](const QString &text) {
        return QString::fromUtf8(testsupport::readFile(logs.filePath(QStringLiteral("idle.log")))).count(text);
    };

    // A bus without logind, then no bus at all.
    startBus();
    if (IsSkipped() || HasFatalFailure())
        return;
    for (const bool busThere : {true, false}) {
        // Declared before the lock, so it is destroyed after it: the address without a bus stays
        // in force for the whole life of the lock.
        std::unique_ptr<SystemBusAddress> nowhere;
        if (!busThere)
            nowhere = std::make_unique<SystemBusAddress>(
                QStringLiteral("unix:path=%1").arg(dir.filePath(QStringLiteral("no-bus"))));
        TDIdleSleepInhibitor lock;
        // Two attempts on the same object, so that a message repeated at each begin() would show
        // in the count below.
        for (int attempt = 0; attempt < 2; ++attempt) {
            lock.begin(QStringLiteral("Tandemo"), QStringLiteral("Batch processing files"));
            EXPECT_TRUE(lock.isBegun());
            // Pending ends on failure as well as on success, so this waits for the outcome, and
            // the next line checks which one it was. Until end(), the lock counts as begun though
            // it is not held.
            ASSERT_TRUE(waitFor([&] { return !lock.isPending(); }));
            EXPECT_FALSE(lock.isHeld());
            lock.end();
        }
    }
    // Two bus states with two attempts each make four failed begins, yet only two lines: each
    // inhibitor object reports its failure once.
    EXPECT_EQ(linesSaying(QStringLiteral("Idle sleep is not held off")), 2); // once for each

    ZVLogger::setFilenameAtFolderPath(QString(), QString());
    ZVLogger::setMinimumLogLevel(level);
}
