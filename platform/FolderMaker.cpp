#include "platform/FolderMaker.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::FolderMaker {

namespace {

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
    const QString clean = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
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

Error posixError(int errorNumber, const QString &path)
{
    return Error(QStringLiteral("NSPOSIXErrorDomain"), errorNumber,
                 {{Error::LocalizedDescriptionKey, QString::fromLocal8Bit(std::strerror(errorNumber))},
                  {Error::FilePathKey, path}});
}

} // namespace platform::FolderMaker
