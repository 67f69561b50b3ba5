/*
 * Finds or makes the per-user folders of the application and looks up which applications open a
 * file name. The support and temporary folders are worked out once, in the initialisers of
 * function-local statics, while the shared folder is checked on each call. The folder helpers
 * report failure as an errno value, which is logged here; the path is returned either way, so a
 * returned path is no proof that the folder exists. The lookup of applications uses none of the
 * folders.
 */
#include "Categories/NSApplication+Zorvia.h"

#include "Utils/ZVDesktopApplications.h"
#include "Utils/ZVLogger.h"
#include "platform/AppInfo.h"
#include "platform/FolderMaker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace NSApplicationZorvia {

namespace {

// The user's counterpart of Application Support: the XDG data folder.
QString baseFolder()
{
    // Without a data location the support folder lands in the temporary folder, so the path built
    // from this is not relative to the root.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QDir::tempPath() : data;
}

// Makes the folder when missing; answers the errno of a failure (0 otherwise).
int makeFolderIfMissing(const QString &path, unsigned mode)
{
    if (QFileInfo::exists(path))
        return 0;
    return platform::FolderMaker::makePath(path, mode);
}

void logFolderError(const char *operation, int errorNumber, const QString &path)
{
    ZVLogger::error(QStringLiteral("%1 %2").arg(QLatin1String(operation),
                                                platform::FolderMaker::posixError(errorNumber, path).description()));
}

QString makeSupportFolder()
{
    const QString base = baseFolder();
    const QString path = base + QStringLiteral("/Tandemo");
    if (const int error = makeFolderIfMissing(path, 0777))
        logFolderError("+[NSApplication(Zorvia) applicationSupportFolder]", error, path);
    // Runs even when making the new folder failed. The contents go too and nothing is copied out
    // first, so data still needed from these folders must be read before the first call of
    // applicationSupportFolder.
    for (const QString &older : {QStringLiteral("Zorvia"), QStringLiteral("Zorvia for Android")}) {
        QDir folder(base + QLatin1Char('/') + older);
        if (folder.exists())
            folder.removeRecursively();
    }
    return path;
}

QString makeTemporaryFolder()
{
    const QString path = QDir::tempPath() + QLatin1Char('/') + platform::AppInfo::bundleIdentifier();
    const char *operation = "+[NSApplication(Zorvia) applicationTemporaryFolder]";
    const int error = platform::FolderMaker::makePrivateFolder(path);
    if (error == 0)
        return path;
    // The name is predictable and the temporary folder is often shared by
    // every user: whatever stands there and is not the user's own private
    // folder (a link, a link that leads nowhere, another user's folder, a
    // file) is never written to, and a folder of our own is made beside it.
    QByteArray pattern = QFile::encodeName(path + QStringLiteral("-XXXXXX"));
    // mkdtemp overwrites the six X characters in the buffer and makes the folder with mode 0700,
    // so the final name is read back from pattern. The suffix differs from one process to the
    // next.
    if (::mkdtemp(pattern.data())) {
        const QString own = QFile::decodeName(pattern);
        ZVLogger::error(
            QStringLiteral("%1 %2 is not the user's own folder; using %3").arg(QLatin1String(operation), path, own));
        return own;
    }
    logFolderError(operation, error, path);
    return path;
}

} // namespace

QString applicationSupportFolder()
{
    // The path is not checked again after the first call: a folder deleted while the process runs
    // is not remade here.
    static const QString folder = makeSupportFolder();
    return folder;
}

QString applicationTemporaryFolder()
{
    // The static also keeps the name stable: without it, each call that falls back to mkdtemp
    // would make another folder with a new suffix.
    static const QString folder = makeTemporaryFolder();
    return folder;
}

QString applicationSharedFolder()
{
    // Unlike baseFolder, this has no fallback to the temporary folder; callers must handle the
    // empty string.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return {};
    const QString path = data + QLatin1Char('/') + platform::AppInfo::appGroupIdentifier();
    if (QFileInfo::exists(path)) {
        ZVLogger::debug(QStringLiteral("Shared Folder Existed!"));
        return path;
    }
    ZVLogger::debug(QStringLiteral("Shared Folder is not Existed! To Create it!!!!!"));
    if (const int error = platform::FolderMaker::makePath(path, 0700))
        ZVLogger::error(QStringLiteral("Create Shared Folder Failed:%1 %2")
                            .arg(QStringLiteral("+[NSApplication(Zorvia) applicationSharedFolder]"),
                                 platform::FolderMaker::posixError(error, path).description()));
    return path;
}

QStringList applicationsByFileNameDefaultAppPath(const QString &fileName, QString *defaultAppPath)
{
    // suffix() is the text after the last dot: "a.tar.gz" gives "gz", "README" gives nothing and
    // ends here.
    if (fileName.isEmpty() || QFileInfo(fileName).suffix().isEmpty())
        return {};
    // MatchExtension goes by the name alone, so the file need not exist and its content is not
    // read.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    // The default type is application/octet-stream, Qt's answer for a name it cannot classify.
    if (!type.isValid() || type.isDefault())
        return {};
    QStringList handlers = ZVDesktopApplications::handlerPathsForType(type);
    if (handlers.isEmpty())
        return {};
    const QString defaultPath = ZVDesktopApplications::defaultHandlerPathForType(type);
    if (defaultPath.isEmpty())
        return handlers;
    if (defaultAppPath)
        *defaultAppPath = defaultPath;
    // When the default is the only handler the list becomes empty although defaultAppPath was set,
    // so an empty list alone does not mean that no application opens the file.
    handlers.removeAll(defaultPath);
    return handlers;
}

} // namespace NSApplicationZorvia
