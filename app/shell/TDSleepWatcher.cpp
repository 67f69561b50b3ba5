/*
 * Turns one D-Bus signal into an in-process notification. start() makes the subscription and
 * stop() undoes it, with m_watching as the shared switch: it is true only after a successful
 * connect, and m_bus then holds the connection to disconnect from. The shared functions keep a
 * single heap instance behind a guarded pointer.
 */
#include "shell/TDSleepWatcher.h"

#include "Utils/ZVLogger.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QPointer>

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSignal = QStringLiteral("PrepareForSleep");

// QPointer empties itself when the watcher is deleted, so shared() then gives null and
// startShared() can make a new one.
QPointer<TDSleepWatcher> &sharedWatcher()
{
    static QPointer<TDSleepWatcher> watcher;
    return watcher;
}

} // namespace

TDSleepWatcher::TDSleepWatcher(QObject *parent) : QObject(parent) {}

TDSleepWatcher::~TDSleepWatcher()
{
    stop();
}

const QString &TDSleepWatcher::willSleepNotification()
{
    static const QString name = QStringLiteral("NSWorkspaceWillSleepNotification");
    return name;
}

bool TDSleepWatcher::start()
{
    return start(QDBusConnection::systemBus());
}

bool TDSleepWatcher::start(const QDBusConnection &bus)
{
    // A second start() keeps the first subscription, even when it is given another bus.
    if (m_watching)
        return true;
    if (!bus.isConnected()) {
        ZVLogger::information(
            QStringLiteral("No system bus (%1); sleep is not watched").arg(bus.lastError().message()));
        return false;
    }
    // Only logind's own name is listened to, so no other peer can fake a sleep.
    QDBusConnection connection(bus);
    m_watching = connection.connect(kService, kPath, kInterface, kSignal, this, SLOT(prepareForSleep(bool)));
    if (m_watching)
        m_bus = connection;
    else
        ZVLogger::information(
            QStringLiteral("Could not watch logind's sleep signal (%1)").arg(connection.lastError().message()));
    return m_watching;
}

void TDSleepWatcher::stop()
{
    if (!m_watching)
        return;
    m_bus.disconnect(kService, kPath, kInterface, kSignal, this, SLOT(prepareForSleep(bool)));
    m_bus = QDBusConnection(QString());
    m_watching = false;
}

void TDSleepWatcher::prepareForSleep(bool start)
{
    if (!start)
        return;
    const auto post = [] { platform::NotificationCenter::defaultCenter().post(willSleepNotification()); };
    // On the main thread the observers run before this slot returns.
    if (platform::Dispatch::isMainThread())
        post();
    else
        platform::Dispatch::main(post, this);
}

void TDSleepWatcher::startShared()
{
    if (sharedWatcher())
        return;
    auto *watcher = new TDSleepWatcher();
    // The watcher is stored before its start() result is known. With no bus it stays in place
    // idle, and later startShared() calls return early.
    sharedWatcher() = watcher;
    watcher->start();
}

void TDSleepWatcher::stopShared()
{
    // The destructor ends the subscription; with no watcher this deletes null, which does nothing.
    delete sharedWatcher().data();
}

TDSleepWatcher *TDSleepWatcher::shared()
{
    return sharedWatcher();
}
