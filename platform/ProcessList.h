#pragma once
// The running processes, read from /proc, and the one safe way to stop helper
// programs by name: only processes of the current user whose executable file
// carries the name (or is the very file meant) are signalled, directly with
// kill(2), never through a shell. The calling process itself is never
// signalled.

#include <QList>
#include <QString>

namespace platform::ProcessList {

struct Process
{
    qint64 pid = 0;
    uint uid = 0;
    QString name;           // the kernel's short name (comm)
    QString executablePath; // the resolved executable; empty when unreadable
};

// Every process whose /proc entry can be read.
QList<Process> runningProcesses();

// Processes of the current user whose executable's file name equals the name.
QList<qint64> userProcessesNamed(const QString &executableName, Qt::CaseSensitivity cs = Qt::CaseInsensitive);
// Processes of the current user running this executable file (paths compared
// after resolving links).
QList<qint64> userProcessesRunning(const QString &executablePath);

// Sends the signal; false for the own process, a non-positive id or a failure.
bool sendSignal(qint64 pid, int signal);
// Signals every process userProcessesNamed() answers; the count signalled.
int signalUserProcessesNamed(const QString &executableName, int signal);

} // namespace platform::ProcessList
