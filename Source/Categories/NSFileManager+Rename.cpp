/*
 * Renames items through one move primitive that reports the system's reason for a failure. Files
 * and links take a single move; a folder is rebuilt under its new name entry by entry, and the old
 * one is removed last. A failure partway leaves the entries already moved in the new folder.
 */
#include "Categories/NSFileManager+Rename.h"

#include "Utils/ZVLogger.h"
#include "platform/FilePlacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace NSFileManagerRename {

bool isPlainItemName(const QString &name)
{
    // A zero character would end the C string handed to the system early, so another name than the
    // one checked would be used.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

bool moveItemAtPathToPath(const QString &sourcePath, const QString &destinationPath, QString *errorText)
{
    const QByteArray source = QFile::encodeName(sourcePath);
    const QByteArray destination = QFile::encodeName(destinationPath);
    if (platform::FilePlacement::move(AT_FDCWD, source.constData(), AT_FDCWD, destination.constData()) == 0)
        return true;
    if (errorText)
        *errorText = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool renameWithSourcePathNewName(const QString &sourcePath, const QString &newName)
{
    if (!isPlainItemName(newName)) {
        ZVLogger::debug(QStringLiteral("refusing the new name \"%1\" for %2").arg(newName, sourcePath));
        return false;
    }
    const QFileInfo source(sourcePath);
    // exists() follows links and is false for a dangling one, which can still be renamed.
    if (!source.exists() && !source.isSymLink())
        return false;
    const QString parent = source.absolutePath();
    const QString targetPath = QDir(parent).filePath(newName);

    // isDir() also follows links, so the link test has to come first or a link to a folder would
    // be emptied like a folder.
    if (source.isSymLink() || !source.isDir()) {
        QString reason;
        const bool moved = moveItemAtPathToPath(sourcePath, targetPath, &reason);
        if (!moved)
            ZVLogger::debug(QStringLiteral("move %1 to %2 failed: %3").arg(sourcePath, targetPath, reason));
        return moved;
    }

    // Renaming a folder onto itself would end with the folder removed.
    if (QDir::cleanPath(source.absoluteFilePath()) == QDir::cleanPath(targetPath))
        return false;
    // mkpath also succeeds when the folder already exists; the entries then join what is there,
    // and one whose name is taken fails to move.
    if (!QDir().mkpath(targetPath))
        return false;
    // Each direct entry moves with everything below it, so the walk never has
    // to visit the contents of a folder that already moved.
    bool everyMoveSucceeded = true;
    // Hidden and System bring in dot files and dangling links; left out, they would stay behind
    // and make the final rmdir fail.
    const QStringList entries =
        QDir(sourcePath).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        QString reason;
        const QString from = QDir(sourcePath).filePath(entry);
        const QString to = QDir(targetPath).filePath(entry);
        // A failure doesn't stop the loop, so the remaining entries still move.
        if (!moveItemAtPathToPath(from, to, &reason)) {
            ZVLogger::debug(QStringLiteral("move %1 to %2 failed: %3").arg(from, to, reason));
            everyMoveSucceeded = false;
        }
    }
    if (!everyMoveSucceeded)
        return false;
    // rmdir removes only an empty folder, so an entry that appeared since the listing is kept.
    return QDir().rmdir(sourcePath);
}

} // namespace NSFileManagerRename
