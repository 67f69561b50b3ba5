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

// Programs a test starts detached, ended with the test whether it passed or
// not. Their output goes nowhere: a detached child holding the test's output
// open would keep the test runner waiting for it.
class StartedPrograms
{
public:
    StartedPrograms() = default;
    StartedPrograms(const StartedPrograms &) = delete;
    StartedPrograms &operator=(const StartedPrograms &) = delete;
    ~StartedPrograms()
    {
        for (qint64 pid : m_pids)
            if (isAlive(pid))
                stop(pid);
    }

    // Starts the program detached; answers its pid (0 on failure).
    qint64 start(const QString &path)
    {
        QProcess process;
        process.setProgram(path);
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        qint64 pid = 0;
        if (!process.startDetached(&pid))
            return 0;
        m_pids.append(pid);
        return pid;
    }

private:
    QList<qint64> m_pids;
};

} // namespace apptest
