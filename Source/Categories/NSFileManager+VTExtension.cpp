/*
 * Deletes, creates and renames folders, treating a symbolic link as an item of its own when
 * deleting or moving. The rename lists the old folder's tree, moves the entries one at a time
 * through NSFileManagerRename, and finishes with deleteFileOrDirectory on the emptied folder.
 * Failures come back as false, with the details in the debug log for deletes and moves.
 */
#include "Categories/NSFileManager+VTExtension.h"

#include "Categories/NSFileManager+Rename.h"
#include "Categories/NSObject+Description.h"
#include "Utils/ZVLogger.h"
#include "platform/Error.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace NSFileManagerVTExtension {

namespace {

// exists() looks at a link's target, so a dangling link needs the second test to count as present.
bool itemExists(const QFileInfo &info)
{
    return info.exists() || info.isSymLink();
}

QString standardizedPath(const QString &path)
{
    QString expanded = path;
    // Only the user's own home is expanded; "~/a/../b" becomes "b" in the home folder, while a
    // name such as "~x" stays as it is.
    if (expanded == QLatin1String("~") || expanded.startsWith(QLatin1String("~/")))
        expanded = QDir::homePath() + expanded.mid(1);
    return QDir::cleanPath(expanded);
}

// Every entry below folder as a path relative to it, each folder before its
// contents.
QStringList recursiveEntries(const QString &folder)
{
    QStringList entries;
    const QDir base(folder);
    // Without the FollowSymlinks flag, a link to a folder is listed but not entered, so nothing
    // outside the folder is collected.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << base.relativeFilePath(it.next());
    // A path sorts before every longer path it begins, so each folder comes
    // before its contents.
    entries.sort();
    return entries;
}

} // namespace

bool deleteFileOrDirectory(const QString &path)
{
    const QFileInfo info(path);
    // An absent item counts as deleted, which lets callers repeat the call.
    if (!itemExists(info))
        return true;
    bool removed = false;
    QString reason;
    // A link to a folder must take this branch, so that the link is removed and the target's
    // contents stay.
    if (info.isSymLink() || !info.isDir()) {
        QFile file(path);
        removed = file.remove();
        reason = file.errorString();
    } else {
        // Qt carries on past entries it cannot remove, so false may leave the folder partly
        // emptied.
        removed = QDir(path).removeRecursively();
        reason = QStringLiteral("“%1” couldn’t be removed.").arg(info.fileName());
    }
    if (!removed) {
        const platform::Error error(
            QStringLiteral("NSCocoaErrorDomain"), 512,
            {{platform::Error::FilePathKey, path}, {platform::Error::LocalizedDescriptionKey, reason}});
        ZVLogger::debug(QStringLiteral("-[NSFileManager(VTExtension) deleteFileOrDirectory:] ") + error.description());
    }
    return removed;
}

bool lazyCreateFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString folder = standardizedPath(path);
    const QFileInfo info(folder);
    // An existing folder, or a link to one, is success; a file or a dangling link occupying the
    // name is failure.
    if (itemExists(info))
        return info.isDir();
    return QDir().mkpath(folder);
}

bool renameDirToNewDirWithParDir(const QString &oldName, const QString &newName, const QString &parentPath)
{
    // Plain names keep both paths directly inside parentPath; QDir::filePath would return an
    // absolute name unchanged.
    if (!NSFileManagerRename::isPlainItemName(oldName) || !NSFileManagerRename::isPlainItemName(newName)) {
        ZVLogger::debug(QStringLiteral("refusing to move \"%1\" to \"%2\"").arg(oldName, newName));
        return false;
    }
    const QDir parent(parentPath);
    const QString originDir = parent.filePath(oldName);
    const QString desDir = parent.filePath(newName);

    // Only a folder's contents are moved: a file of that name is never
    // removed in their place.
    const QFileInfo originInfo(originDir);
    if (itemExists(originInfo) && (originInfo.isSymLink() || !originInfo.isDir()))
        return false;

    // This is a prefix match, so "Trip 2" sets it for "Trip" as well; listing a folder that
    // doesn't exist then simply yields no entries.
    bool hasOrigin = false;
    const QStringList children =
        parent.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &child : children)
        hasOrigin = hasOrigin || child.startsWith(oldName);
    const QStringList items = hasOrigin ? recursiveEntries(originDir) : QStringList();
    ZVLogger::debug(QStringLiteral("originItemsPath = ") + NSObjectDescription::description(items));

    const QFileInfo desInfo(desDir);
    if (!desInfo.isDir()) {
        const bool created = QDir().mkpath(desDir);
        ZVLogger::debug(
            QStringLiteral("createErr = ") +
            (created ? QStringLiteral("(null)") : QStringLiteral("the folder %1 could not be created").arg(desDir)));
    }
    ZVLogger::debug(QStringLiteral("desDir = ") + desDir);

    // targets[i] is the destination of items[i]; the loop below depends on both lists keeping the
    // same order.
    QStringList targets;
    targets.reserve(items.size());
    for (const QString &item : items)
        targets << QDir(desDir).filePath(item);
    ZVLogger::debug(QStringLiteral("targetPathArray = ") + NSObjectDescription::description(targets));

    // Holds relative paths ending in "/", so that a prefix matches whole components. With "a",
    // "a/x" and "ab", moving folder "a" records "a/"; "a/x" is then skipped, but "ab" still moves.
    QStringList movedFolders;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // A sub-folder already moved with everything in it.
        const QString &item = items[i];
        if (std::any_of(movedFolders.cbegin(), movedFolders.cend(),
                        [&item](const QString &folder) { return item.startsWith(folder); }))
            continue;
        const QString from = QDir(originDir).filePath(items[i]);
        QString reason;
        const bool moved = NSFileManagerRename::moveItemAtPathToPath(from, targets[i], &reason);
        ZVLogger::debug(QStringLiteral("error = ") + (moved ? QStringLiteral("(null)") : reason));
        // Stops at the first failure: earlier entries stay in the new folder and the old folder is
        // kept with the rest.
        if (!moved)
            return false;
        // Looks at the target because the source path is gone after the move. Links are left out,
        // since nothing below them was listed.
        const QFileInfo movedInfo(targets[i]);
        if (movedInfo.isDir() && !movedInfo.isSymLink())
            movedFolders << item + QLatin1Char('/');
    }
    // When there was no old folder, this still answers true, and the call has amounted to creating
    // the new one.
    return deleteFileOrDirectory(originDir);
}

} // namespace NSFileManagerVTExtension
