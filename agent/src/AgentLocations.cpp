/*
 * Derives the application's paths from the running executable's folder, picks the lock file's
 * place, and looks through /proc for a process of this user running a given program. The
 * application paths are only composed, not checked for existence.
 */
#include "AgentLocations.h"

#include "platform/AppInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace tdagent::AgentLocations {

QString agentResourcesDirectory()
{
    return platform::AppInfo::resourcesDirectory();
}

QString applicationProgramPath()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + ApplicationProgramName;
}

QString applicationResourcesDirectory()
{
    // With the program in /usr/bin this gives /usr/share/tandemo.
    return QDir::cleanPath(QFileInfo(applicationProgramPath()).absolutePath() + QStringLiteral("/../share/tandemo"));
}

QString instanceLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/TandemoAgent.lock");
}

bool isProgramRunning(const QString &path)
{
    // Both sides are compared with symbolic links resolved. An unresolvable path gives an empty
    // string, as does an unreadable exe link, so without the early return a missing program could
    // match such a process.
    const QString wanted = QFileInfo(path).canonicalFilePath();
    if (wanted.isEmpty())
        return false;
    const uid_t me = getuid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        entry.toInt(&isPid);
        if (!isPid)
            continue;
        const QFileInfo process(QStringLiteral("/proc/") + entry);
        if (process.ownerId() != me)
            continue;
        if (QFileInfo(process.filePath() + QStringLiteral("/exe")).canonicalFilePath() == wanted)
            return true;
    }
    return false;
}

} // namespace tdagent::AgentLocations
