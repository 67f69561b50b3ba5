/*
 * Lists processes from /proc, picks those of the current user by executable name or file, and
 * signals them. The work is done on a Snapshot; the free functions take a fresh one and ask it,
 * after turning away input that could match nothing, which saves the listing. Stopping by name
 * goes through the name match, then the folder limit, then sendSignal(), which has the last say on
 * each process id.
 */
#include "platform/ProcessList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <atomic>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace platform::ProcessList {

namespace {

// Empty when the link cannot be read, as is usual for other users' processes; the two queries
// below pass over such entries.
QString executableOf(const QString &procEntry)
{
    QString target = QFile::symLinkTarget(procEntry + QStringLiteral("/exe"));
    // A program replaced on disk while running still names its old file.
    const QString deleted = QStringLiteral(" (deleted)");
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    return target;
}

std::atomic<int> listings{0};

} // namespace

int listingCount()
{
    return listings.load();
}

QList<Process> runningProcesses()
{
    ++listings;
    QList<Process> list;
    const QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        // Only the numeric folders of /proc are processes; names such as "sys" or "net" fail the
        // conversion.
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok || pid <= 0)
            continue;
        const QString path = proc.filePath(entry);
        const QFileInfo info(path);
        Process process;
        process.pid = pid;
        process.uid = info.ownerId();
        QFile comm(path + QStringLiteral("/comm"));
        // A process may end between the listing and this read. Its name then stays empty and the
        // entry is still added.
        if (comm.open(QIODevice::ReadOnly))
            process.name = QString::fromUtf8(comm.readAll()).trimmed();
        process.executablePath = executableOf(path);
        list.append(process);
    }
    return list;
}

QList<qint64> Snapshot::userProcessesNamed(const QString &executableName, Qt::CaseSensitivity cs) const
{
    QList<qint64> pids;
    if (executableName.isEmpty())
        return pids;
    // This is the real user id, compared with the owner of the /proc folder.
    const uint me = getuid();
    for (const Process &process : m_processes) {
        if (process.uid != me || process.executablePath.isEmpty())
            continue;
        if (QFileInfo(process.executablePath).fileName().compare(executableName, cs) == 0)
            pids.append(process.pid);
    }
    return pids;
}

QList<qint64> Snapshot::userProcessesRunning(const QString &executablePath) const
{
    QList<qint64> pids;
    // A file that does not exist resolves to an empty path and matches no process.
    const QString wanted = QFileInfo(executablePath).canonicalFilePath();
    if (wanted.isEmpty())
        return pids;
    const uint me = getuid();
    for (const Process &process : m_processes) {
        if (process.uid != me || process.executablePath.isEmpty())
            continue;
        // The plain comparison comes first because it needs no access to the disk; resolving is
        // left for paths that differ as text.
        if (process.executablePath == wanted || QFileInfo(process.executablePath).canonicalFilePath() == wanted)
            pids.append(process.pid);
    }
    return pids;
}

QList<qint64> userProcessesNamed(const QString &executableName, Qt::CaseSensitivity cs)
{
    if (executableName.isEmpty())
        return {};
    return Snapshot::take().userProcessesNamed(executableName, cs);
}

QList<qint64> userProcessesRunning(const QString &executablePath)
{
    if (QFileInfo(executablePath).canonicalFilePath().isEmpty())
        return {};
    return Snapshot::take().userProcessesRunning(executablePath);
}

bool sendSignal(qint64 pid, int signal)
{
    // To kill(2), 0 means the caller's whole process group and a negative number another group or,
    // for -1, every process it may signal. Only a positive id names a single process.
    if (pid <= 0 || pid == qint64(getpid()))
        return false;
    return ::kill(pid_t(pid), signal) == 0;
}

QString stopByNameFolder()
{
    const QString folder = qEnvironmentVariable("TANDEMO_STOP_BY_NAME_UNDER");
    if (folder.isEmpty())
        return {};
    // A folder that cannot be resolved confines to nothing rather than to everything.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
}

int signalUserProcessesNamed(const Snapshot &processes, const QString &executableName, int signal)
{
    const QString folder = stopByNameFolder();
    // The closing slash keeps the match to whole folder names: with /tmp/a as the limit,
    // /tmp/a/tool is inside and /tmp/ab/tool is not.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    // The name query answers ids only, so the paths for the folder check are looked up here, from
    // the same listing.
    QHash<qint64, QString> executables;
    for (const Process &process : processes.processes())
        executables.insert(process.pid, process.executablePath);
    int count = 0;
    for (qint64 pid : processes.userProcessesNamed(executableName)) {
        if (!folder.isEmpty() && !executables.value(pid).startsWith(prefix))
            continue;
        // A process that has ended since the listing, or that may not be signalled, is not
        // counted.
        count += sendSignal(pid, signal) ? 1 : 0;
    }
    return count;
}

int signalUserProcessesNamed(const QString &executableName, int signal)
{
    if (executableName.isEmpty())
        return 0;
    return signalUserProcessesNamed(Snapshot::take(), executableName, signal);
}

} // namespace platform::ProcessList
