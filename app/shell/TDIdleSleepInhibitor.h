#pragma once
// Keeps the computer from idling to sleep while the application works on a
// phone, so a long transfer or sync is not cut by suspend: a logind inhibitor
// lock ("idle", mode "block") taken on the system bus with
// org.freedesktop.login1.Manager's Inhibit and held as the file descriptor
// logind hands back. Closing the descriptor gives the lock up; while it is
// held, `systemd-inhibit --list` shows it under the application's name.
//
// The system bus is the one DBUS_SYSTEM_BUS_ADDRESS names, read when the lock
// is taken, else the standard one. Where no logind answers (no system bus, a
// container) it logs that once and the application carries on without the
// lock (the application has one, held for the whole run).
//
// Main thread: begin() called on another thread is moved there. logind's
// answer comes back later on the main thread; a lock ended before the answer
// arrives is given up as soon as it comes.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <atomic>

class TDIdleSleepInhibitor : public QObject
{
    Q_OBJECT
public:
    explicit TDIdleSleepInhibitor(QObject *parent = nullptr);
    ~TDIdleSleepInhibitor() override;

    // Asks logind for the lock; does nothing while begun.
    void begin(const QString &who, const QString &why);
    // Gives the lock up (or drops the answer still on its way).
    void end();

    bool isBegun() const { return m_begun; }
    // logind's descriptor is open in this process.
    bool isHeld() const { return m_fd >= 0; }
    // Begun, and logind's answer is still on its way.
    bool isPending() const { return m_pending; }

private:
    void takeAnswer(int fd, const QString &error);

    QString m_connectionName;
    std::atomic_bool m_begun{false}; // read from any thread
    int m_fd = -1;
    bool m_pending = false;
    bool m_unansweredLogged = false;
    // Counts begin() calls, so an answer to an earlier one is not taken for the current.
    quint64 m_generation = 0;
};
