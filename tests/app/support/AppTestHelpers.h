#pragma once
// Helpers of the application tests: copies of the waiting stand-in program
// under the names the application looks for, started and stopped by pid.

#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace apptest {

// Copies the stand-in program to folder/name and answers its path.
inline QString installWaitingProgram(const QString &folder, const QString &name)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile::remove(path);
    QFile::copy(testsupport::buildDir() + QStringLiteral("/" TANDEMO_WAITING_PROGRAM), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Starts the program detached; answers its pid (0 on failure).
inline qint64 startDetached(const QString &path)
{
    qint64 pid = 0;
    return QProcess::startDetached(path, {}, QString(), &pid) ? pid : 0;
}

inline bool isAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
    // A killed child of ours may linger as a zombie until reaped.
    ::waitpid(pid_t(pid), nullptr, WNOHANG);
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.mid(close + 2, 1) != "Z";
}

inline void stop(qint64 pid)
{
    if (pid > 0)
        ::kill(pid_t(pid), SIGKILL);
}

} // namespace apptest
