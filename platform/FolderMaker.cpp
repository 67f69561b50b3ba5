#include "platform/FolderMaker.h"

#include "platform/AppInfo.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::FolderMaker {

namespace {

QString absoluteClean(const QString &path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

bool isFolder(const QByteArray &path)
{
    struct stat st
    {
    };
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

int makePath(const QString &path, unsigned mode)
{
    if (path.isEmpty())
        return ENOENT;
    const QString clean = absoluteClean(path);
    if (isFolder(QFile::encodeName(clean)))
        return 0;
    // Walk down from the root so each missing level is made with the mode.
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString &part : parts) {
        current += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(current);
        if (::mkdir(native.constData(), static_cast<mode_t>(mode)) == 0)
            continue;
        const int error = errno;
        if (error == EEXIST) {
            if (!isFolder(native))
                return ENOTDIR;
            continue;
        }
        // A parent we may not write to can still exist; only the failure of a
        // level that is missing counts.
        if (isFolder(native))
            continue;
        return error;
    }
    return 0;
}

int makePrivateFolder(const QString &path)
{
    if (const int error = makePath(path, 0700))
        return error;
    const QByteArray native = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::lstat(native.constData(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return EPERM;
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return errno;
    return 0;
}

QString applicationTemporaryRootOf(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QString temporary = absoluteClean(QDir::tempPath());
    const QString clean = absoluteClean(path);
    const QString prefix = temporary.endsWith(QLatin1Char('/')) ? temporary : temporary + QLatin1Char('/');
    if (!clean.startsWith(prefix))
        return {};
    const QString first = clean.mid(prefix.size()).section(QLatin1Char('/'), 0, 0);
    const QString identifier = AppInfo::bundleIdentifier();
    // mkdtemp's substitute: the name, a dash and six characters.
    const bool substitute = first.size() == identifier.size() + 7 && first.startsWith(identifier + QLatin1Char('-'));
    if (identifier.isEmpty() || (first != identifier && !substitute))
        return {};
    return prefix + first;
}

int makeFolderForCopy(const QString &path)
{
    const QString root = applicationTemporaryRootOf(path);
    if (root.isEmpty())
        return makePath(path);
    // Each level is checked on its own: the one check refuses a link or a
    // stranger's folder at any of them, not only at the last.
    QString current = root;
    if (const int error = makePrivateFolder(current))
        return error;
    const QStringList below = absoluteClean(path).mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : below) {
        current += QLatin1Char('/') + part;
        if (const int error = makePrivateFolder(current))
            return error;
    }
    return 0;
}

Error posixError(int errorNumber, const QString &path)
{
    return Error(QStringLiteral("NSPOSIXErrorDomain"), errorNumber,
                 {{Error::LocalizedDescriptionKey, QString::fromLocal8Bit(std::strerror(errorNumber))},
                  {Error::FilePathKey, path}});
}

} // namespace platform::FolderMaker
