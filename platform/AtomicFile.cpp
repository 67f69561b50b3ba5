#include "platform/AtomicFile.h"

#include "platform/FolderMaker.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcAtomicFile, "tandemo.platform.atomicfile")

// Making a temporary and locking it is one step for this process, and so is a
// sweep's look at one: a sweep here never finds a write of this process
// between the two.
QMutex &temporariesMutex()
{
    static QMutex mutex;
    return mutex;
}

// Removes the temporary at the path when no write holds it: it must be a
// regular file, not a link, whose lock can be taken at once, and the name
// must still lead to the very file that was locked.
bool removeIfStale(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const QMutexLocker sweeping(&temporariesMutex());
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened = {};
    struct stat named = {};
    bool removed = false;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(name.constData(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        removed = ::unlink(name.constData()) == 0;
    ::close(fd);
    return removed;
}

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

bool AtomicFile::isTemporaryName(const QString &fileName)
{
    // The random part is a 32-bit number in base 36: at most 7 characters.
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.atomic-[0-9a-z]{1,7}$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(fileName).hasMatch();
}

int AtomicFile::removeStaleTemporaries(const QString &folder)
{
    if (folder.isEmpty())
        return 0;
    // A sync sweeps its library of 100,000 photos before each run: the walk
    // reads the folders' entries and their types only, and a name is looked
    // at closely only when it is hidden and holds the writer's mark.
    int removed = 0;
    // The folder itself may be a link (a library kept on another disk); the
    // folders below it are entered only when they are folders themselves.
    std::vector<QByteArray> pending{QFile::encodeName(folder)};
    bool atRoot = true;
    while (!pending.empty()) {
        const QByteArray path = std::move(pending.back());
        pending.pop_back();
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (atRoot ? 0 : O_NOFOLLOW));
        atRoot = false;
        if (fd < 0)
            continue;
        DIR *dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            continue;
        }
        while (const dirent *entry = ::readdir(dir)) {
            const char *name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                struct stat st = {};
                if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
            }
            if (type == DT_DIR) {
                pending.push_back(path + '/' + name);
                continue;
            }
            // Links are neither entered nor removed, whatever they lead to.
            if (type != DT_REG || name[0] != '.' || !std::strstr(name, ".atomic-") ||
                !isTemporaryName(QFile::decodeName(name)))
                continue;
            const QString temporary = QFile::decodeName(path + '/' + name);
            if (!removeIfStale(temporary))
                continue;
            qCInfo(lcAtomicFile, "Removed %s, left by a save that did not finish", qUtf8Printable(temporary));
            ++removed;
        }
        ::closedir(dir);
    }
    return removed;
}

bool AtomicFile::write(const QString &path, QByteArrayView bytes, Error *error)
{
    return writeStreamed(
        path, [bytes](const Sink &sink) { return sink(bytes); }, error);
}

bool AtomicFile::writeStreamed(const QString &path, const std::function<bool(const Sink &)> &produce, Error *error)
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
    int openError = 0;
    // A second descriptor of the temporary holds its lock from its making
    // until it is renamed or removed, past the close that reports a deferred
    // write error.
    int holder = -1;
    {
        const QMutexLocker making(&temporariesMutex());
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            temporary =
                QFile::encodeName(target.absolutePath() + QLatin1Char('/') + temporaryNamePrefix(target.fileName()) +
                                  QString::number(QRandomGenerator::global()->generate(), 36));
            fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            openError = errno;
            if (fd < 0 && openError != EEXIST)
                break;
        }
        // A file system without locks leaves the temporary unlocked; a sweep
        // there cannot take the lock either and leaves it alone.
        if (fd >= 0 && ::flock(fd, LOCK_EX) == 0)
            holder = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    }
    if (fd < 0)
        return fail(openError, "temporary file", path, error);
    const auto release = [&holder] {
        if (holder >= 0)
            ::close(holder);
        holder = -1;
    };

    int failed = 0;
    const char *step = nullptr;
    if (exists && ::fchmod(fd, existing.st_mode & 07777) != 0) {
        failed = errno;
        step = "permissions";
    }
    if (!failed) {
        // A large file (a sync record runs to tens of megabytes) starts going
        // to the disk while the rest is still being made, so the flush at
        // the end waits only for its last part.
        constexpr qint64 WritebackBytes = 8 * 1024 * 1024;
        qint64 written = 0;
        qint64 writtenBack = 0;
        const bool made = produce([fd, &failed, &written, &writtenBack](QByteArrayView bytes) {
            if (failed)
                return false;
            failed = writeAll(fd, bytes);
            written += bytes.size();
            if (!failed && written - writtenBack >= WritebackBytes) {
                // Only a hint: the fsync below is what the file's safety rests on.
                ::sync_file_range(fd, writtenBack, written - writtenBack, SYNC_FILE_RANGE_WRITE);
                writtenBack = written;
            }
            return failed == 0;
        });
        if (failed) {
            step = "write";
        } else if (!made) {
            failed = EIO;
            step = "contents";
        }
    }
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
        release();
        return fail(failed, step, path, error);
    }
    release();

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
