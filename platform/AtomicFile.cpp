#include "platform/AtomicFile.h"

#include "platform/FolderMaker.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcAtomicFile, "tandemo.platform.atomicfile")

// The file a write replaces: a symbolic link is followed, so the link itself
// stays in place.
QString resolvedTarget(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return info.absoluteFilePath();
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

// 0, or the errno of the first write that failed.
int writeAll(int fd, QByteArrayView bytes)
{
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        left -= written;
    }
    return 0;
}

bool fail(int errorNumber, const char *step, const QString &path, Error *error)
{
    const Error failure = FolderMaker::posixError(errorNumber, path);
    qCWarning(lcAtomicFile, "Could not save %s (%s): %s; the earlier file is kept", qUtf8Printable(path), step,
              qUtf8Printable(failure.localizedDescription()));
    if (error)
        *error = failure;
    return false;
}

} // namespace

QString AtomicFile::temporaryNamePrefix(const QString &fileName)
{
    return QLatin1Char('.') + fileName + QStringLiteral(".atomic-");
}

bool AtomicFile::write(const QString &path, QByteArrayView bytes, Error *error)
{
    const QFileInfo target(resolvedTarget(path));
    const QByteArray targetName = QFile::encodeName(target.absoluteFilePath());
    struct stat existing = {};
    const bool exists = ::stat(targetName.constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return fail(EISDIR, "a folder is in the way", path, error);

    // A name of our own with O_EXCL rather than mkstemp, so a new file gets
    // the mode the umask allows, as any file the user makes would.
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary =
            QFile::encodeName(target.absolutePath() + QLatin1Char('/') + temporaryNamePrefix(target.fileName()) +
                              QString::number(QRandomGenerator::global()->generate(), 36));
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return fail(errno, "temporary file", path, error);

    int failed = 0;
    const char *step = nullptr;
    if (exists && ::fchmod(fd, existing.st_mode & 07777) != 0) {
        failed = errno;
        step = "permissions";
    }
    if (!failed && (failed = writeAll(fd, bytes)) != 0)
        step = "write";
    if (!failed && ::fsync(fd) != 0) {
        failed = errno;
        step = "flush to disk";
    }
    // close() can report a write the file system deferred (NFS, quotas).
    if (::close(fd) != 0 && !failed) {
        failed = errno;
        step = "close";
    }
    if (!failed && ::rename(temporary.constData(), targetName.constData()) != 0) {
        failed = errno;
        step = "rename";
    }
    if (failed) {
        ::unlink(temporary.constData());
        return fail(failed, step, path, error);
    }

    // The rename itself reaches the disk with the folder; a file system that
    // cannot flush a folder (EINVAL) has nothing more to do.
    const int folder = ::open(QFile::encodeName(target.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

} // namespace platform
