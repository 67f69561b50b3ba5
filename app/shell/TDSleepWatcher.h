#pragma once
// Tells the application when the computer is about to sleep. logind announces
// it on the system bus with org.freedesktop.login1.Manager's PrepareForSleep
// signal; when its argument is true the watcher posts
// "NSWorkspaceWillSleepNotification" on the default notification centre, on
// the main thread, so open popovers and the like can close. The wake-up half
// of the signal (false) posts nothing.
//
// Without a system bus (containers, some sessions) the watcher logs one line
// and stays idle. prepareForSleep() is public so the signal can be delivered
// by hand.

#include <QDBusConnection>
#include <QObject>
#include <QString>

class TDSleepWatcher : public QObject
{
    Q_OBJECT
public:
    explicit TDSleepWatcher(QObject *parent = nullptr);
    ~TDSleepWatcher() override;

    static const QString &willSleepNotification();

    // Subscribes to logind's signal on the system bus, or on the bus given;
    // answers whether the subscription is live.
    bool start();
    bool start(const QDBusConnection &bus);
    void stop();
    bool isWatching() const { return m_watching; }

    // The one watcher of the running application.
    static void startShared();
    static void stopShared();
    static TDSleepWatcher *shared();

public Q_SLOTS:
    // logind's PrepareForSleep(start); callable from any thread.
    void prepareForSleep(bool start);

private:
    QDBusConnection m_bus{QString()};
    bool m_watching = false;
};
