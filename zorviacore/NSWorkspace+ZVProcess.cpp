/*
 * Takes a snapshot of the running processes from the numbered folders under /proc; other folders
 * there are skipped.
 */
#include "zorviacore/NSWorkspace+ZVProcess.h"

#include <QDir>
#include <QFile>
#include <QVariantMap>

namespace NSWorkspaceZVProcess {

QVariantList getBSDProcessList()
{
    QVariantList list;
    const QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QFile comm(proc.filePath(entry + QStringLiteral("/comm")));
        // The process may have ended since the folder was listed.
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        // The kernel cuts comm to 15 bytes, so longer program names arrive shortened.
        const QString name = QString::fromUtf8(comm.readAll()).trimmed();
        list.append(QVariantMap{{QStringLiteral("processName"), name}, {QStringLiteral("processID"), pid}});
    }
    return list;
}

} // namespace NSWorkspaceZVProcess
