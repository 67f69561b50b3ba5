#pragma once
// A private D-Bus daemon for one test, standing in for the system bus: it
// listens on a socket in the folder given, answers its address once it is up
// and is ended with the object.

#include <QProcess>
#include <QString>

class PrivateBusDaemon
{
public:
    explicit PrivateBusDaemon(const QString &folder)
    {
        m_daemon.setProgram(QStringLiteral("dbus-daemon"));
        m_daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                               QStringLiteral("--print-address=1"),
                               QStringLiteral("--address=unix:path=%1/bus").arg(folder)});
        m_daemon.start();
        if (!m_daemon.waitForStarted(5000))
            return;
        m_started = true;
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
        }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBusDaemon()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(5000))
                m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }

    // False where dbus-daemon is not installed.
    bool started() const { return m_started; }
    // Empty when the daemon did not say where it listens.
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    bool m_started = false;
    QString m_address;
};
