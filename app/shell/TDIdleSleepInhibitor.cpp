/*
 * Holds a logind idle lock between begin() and end(). begin() sends the request without blocking,
 * and takeAnswer() either stores the descriptor that is the lock or logs the failure. A generation
 * number ties each answer to the request it belongs to, so late answers are dropped. A failed
 * attempt still counts as begun: another one needs end() first.
 */
#include "shell/TDIdleSleepInhibitor.h"

#include "Utils/ZVLogger.h"
#include "platform/Dispatch.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QPointer>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

TDIdleSleepInhibitor::TDIdleSleepInhibitor(QObject *parent) : QObject(parent) {}

TDIdleSleepInhibitor::~TDIdleSleepInhibitor()
{
    // Closes the descriptor before the private bus connection goes. The shared system bus leaves
    // m_connectionName empty and is not disconnected here.
    end();
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

void TDIdleSleepInhibitor::begin(const QString &who, const QString &why)
{
    if (!platform::Dispatch::isMainThread()) {
        // The object may be destroyed before the main thread runs the call; the QPointer is then
        // null and the request is dropped.
        QPointer<TDIdleSleepInhibitor> self(this);
        platform::Dispatch::main(
            [self, who, why] {
                if (self)
                    self->begin(who, why);
            },
            this);
        return;
    }
    if (m_begun)
        return;
    m_begun = true;
    const quint64 generation = ++m_generation;

    // The shared system bus reads the address override only once per
    // process; a connection of its own follows it when it is set.
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    // Only a placeholder, as QDBusConnection has no default constructor; both branches below
    // replace it.
    QDBusConnection bus(QString{});
    if (address.isEmpty()) {
        bus = QDBusConnection::systemBus();
    } else {
        // The object's address in the name keeps the connections of two inhibitors apart.
        if (m_connectionName.isEmpty())
            m_connectionName = QStringLiteral("TDIdleSleepInhibitor-%1").arg(quintptr(this), 0, 16);
        bus = QDBusConnection::connectToBus(address, m_connectionName);
    }
    if (!bus.isConnected()) {
        takeAnswer(-1, QStringLiteral("no system bus: %1").arg(bus.lastError().message()));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    call << QStringLiteral("idle") << who << why << QStringLiteral("block");
    m_pending = true;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    // Example: begin() makes the generation 1, end() 2, the next begin() 3. An answer carrying 1
    // then returns before takeAnswer(), so it leaves m_pending set for the request still open.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher *answer) {
        answer->deleteLater();
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *answer;
        // Ended (or begun anew) meanwhile: the answer's own copy of the
        // descriptor closes with it, which gives the lock up.
        if (generation != m_generation || !m_begun)
            return;
        if (reply.isError()) {
            takeAnswer(-1, reply.error().message());
            return;
        }
        const QDBusUnixFileDescriptor lock = reply.value();
        // The reply closes its own descriptor when destroyed, so a duplicate has to be kept for
        // the lock to last. Close-on-exec keeps programs started later from inheriting it and
        // holding the lock past end(). A failed duplication yields -1 and is handled as no answer.
        takeAnswer(lock.isValid() ? ::fcntl(lock.fileDescriptor(), F_DUPFD_CLOEXEC, 0) : -1,
                   QStringLiteral("logind answered no descriptor"));
    });
}

void TDIdleSleepInhibitor::takeAnswer(int fd, const QString &error)
{
    m_pending = false;
    if (fd >= 0) {
        m_fd = fd;
        ZVLogger::information(QStringLiteral("Idle sleep held off while phones are worked on"));
        return;
    }
    if (m_unansweredLogged)
        return;
    m_unansweredLogged = true;
    ZVLogger::information(QStringLiteral("Idle sleep is not held off, logind did not answer (%1)").arg(error));
}

void TDIdleSleepInhibitor::end()
{
    if (!m_begun)
        return;
    m_begun = false;
    m_pending = false;
    // Makes an answer still on its way out of date, even if begin() runs again before it arrives.
    ++m_generation;
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
        ZVLogger::information(QStringLiteral("Idle sleep no longer held off"));
    }
}
