/*
 * Empties a folder or a settings store while leaving the container itself in place.
 */
#include "support/StateReset.h"

#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

void emptyFolder(const QString &path)
{
    // QDir takes an empty path as the current directory, whose content would then be deleted.
    if (path.isEmpty())
        return;
    QDir folder(path);
    const QFileInfoList entries =
        folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // isDir() is also true for a link to a folder.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}

void emptySettings(platform::UserDefaults &store)
{
    // A copy, so removing keys cannot disturb the iteration.
    const QVariantMap set = store.persistentDomain();
    for (auto it = set.keyBegin(); it != set.keyEnd(); ++it)
        store.removeObjectForKey(*it);
}

} // namespace testsupport
