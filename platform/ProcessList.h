#pragma once
// The running processes, read from /proc, and the one safe way to stop helper
// programs by name: only processes of the current user whose executable file
// carries the name (or is the very file meant) are signalled, directly with
// kill(2), never through a shell. The calling process itself is never
// signalled. When TANDEMO_STOP_BY_NAME_UNDER names a folder, stopping by name
// reaches only executables inside it: the tests confine every stopper to
// their own private folder, so that none ends another test's programs or the
// user's own phone tools.

#include <QList>
#include <QString>
#include <utility>

namespace platform::ProcessList {

struct Process
{
    qint64 pid = 0;
    uint uid = 0;
    QString name;           // the kernel's short name (comm)
    QString executablePath; // the resolved executable; empty when unreadable
};

// Every process whose /proc entry can be read. Each call lists /proc anew.
QList<Process> runningProcesses();
// How many times this process has listed /proc (for start-up figures).
int listingCount();

// One listing of /proc that answers several questions: a caller that asks
// about a handful of names in a row (start-up does) lists /proc once.
class Snapshot
{
public:
    static Snapshot take() { return Snapshot(runningProcesses()); }
    explicit Snapshot(QList<Process> processes) : m_processes(std::move(processes)) {}

    const QList<Process> &processes() const { return m_processes; }
    // As the free functions below, over this listing.
    QList<qint64> userProcessesNamed(const QString &executableName, Qt::CaseSensitivity cs = Qt::CaseInsensitive) const;
    QList<qint64> userProcessesRunning(const QString &executablePath) const;

private:
    QList<Process> m_processes;
};

// Processes of the current user whose executable's file name equals the name.
QList<qint64> userProcessesNamed(const QString &executableName, Qt::CaseSensitivity cs = Qt::CaseInsensitive);
// Processes of the current user running this executable file (paths compared
// after resolving links).
QList<qint64> userProcessesRunning(const QString &executablePath);

// Sends the signal; false for the own process, a non-positive id or a failure.
bool sendSignal(qint64 pid, int signal);
// The folder stopping by name is confined to (TANDEMO_STOP_BY_NAME_UNDER,
// canonical); empty when every folder is in reach.
QString stopByNameFolder();
// Signals every process userProcessesNamed() answers whose executable lies
// inside stopByNameFolder(); the count signalled.
int signalUserProcessesNamed(const QString &executableName, int signal);
int signalUserProcessesNamed(const Snapshot &processes, const QString &executableName, int signal);

} // namespace platform::ProcessList
