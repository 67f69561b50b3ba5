#include "platform/AtomicFile.h"

#include "platform/FolderMaker.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The random part of a temporary's name: RandomLength characters drawn at
// random, then CheckLength that a digest of the file's name and those
// decides, all from Alphabet. The check tells the writer's temporaries from
// names that only look like them ("notes.txt.atomic-abc123").
constexpr char Alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr int AlphabetSize = 36;
constexpr int RandomLength = 12;
constexpr int CheckLength = 4;
constexpr int SuffixLength = RandomLength + CheckLength;
constexpr char Mark[] = ".atomic-";
constexpr qsizetype MarkLength = qsizetype(sizeof Mark) - 1;

// The check of a temporary of the file name (as the file system holds it)
// whose random part is random.
QByteArray checkOf(QByteArrayView fileName, QByteArrayView random)
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(fileName);
    // A name never holds a slash, so name and random part stay apart.
    digest.addData(QByteArrayView("/"));
    digest.addData(random);
    const QByteArray sum = digest.result();
    quint64 value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | quint8(sum.at(i));
    QByteArray check(CheckLength, '0');
    for (int i = 0; i < CheckLength; ++i) {
        check[i] = Alphabet[value % AlphabetSize];
        value /= AlphabetSize;
    }
    return check;
}

QByteArray newSuffix(QByteArrayView fileName)
{
    QByteArray random(RandomLength, '0');
    for (char &c : random)
        c = Alphabet[QRandomGenerator::global()->bounded(AlphabetSize)];
    return random + checkOf(fileName, random);
}

bool isInAlphabet(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

// Whether the name (as the file system holds it) is one the writer gives a
// temporary: "." + the file's name + ".atomic-" + the random part and its
// check.
bool isTemporaryNameBytes(QByteArrayView name)
{
    const qsizetype fileNameLength = name.size() - 1 - MarkLength - SuffixLength;
    if (fileNameLength < 1 || name.front() != '.')
        return false;
    const QByteArrayView fileName = name.sliced(1, fileNameLength);
    const QByteArrayView random = name.sliced(1 + fileNameLength + MarkLength, RandomLength);
    const QByteArrayView check = name.last(CheckLength);
    if (name.sliced(1 + fileNameLength, MarkLength) != QByteArrayView(Mark, MarkLength))
        return false;
    for (const char c : name.last(SuffixLength)) {
        if (!isInAlphabet(c))
            return false;
    }
    return checkOf(fileName, random) == check;
}

// Opens an entry of the folder to take its lock, whatever its mode lets its
// owner do: the writer gives its temporary the mode of the file it replaces,
// so the leftover of a file the user made write-only opens for writing only
// (opening changes nothing), and one of mode 0000 for nothing at all. That
// one is held by its inode, given its owner's read right for the open and
// its mode back at once, on the inode it was held by. -1 when it cannot be
// opened or is not a regular file of this user.
int openToLock(int folder, const char *name, uid_t user)
{
    constexpr int Flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::openat(folder, name, O_RDONLY | Flags);
    if (fd >= 0 || errno != EACCES)
        return fd;
    fd = ::openat(folder, name, O_WRONLY | Flags);
    if (fd >= 0 || errno != EACCES)
        return fd;
    const int pinned = ::openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (pinned < 0)
        return -1;
    struct stat status = {};
    if (::fstat(pinned, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == user) {
        const QByteArray inode = "/proc/self/fd/" + QByteArray::number(pinned);
        const mode_t mode = status.st_mode & 07777;
        if (::chmod(inode.constData(), mode | S_IRUSR) == 0) {
            fd = ::open(inode.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ::chmod(inode.constData(), mode);
        }
    }
    ::close(pinned);
    return fd;
}

// Removes the entry of the open folder when it is a leftover no write holds:
// a regular file of this user, not a link, whose lock can be taken at once,
// and the name must still lead to the very file that was locked.
bool removeIfStale(int folder, const char *name)
{
    const uid_t user = ::geteuid();
    struct stat named = {};
    if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) || named.st_uid != user)
        return false;
    const QMutexLocker sweeping(&temporariesMutex());
    const int fd = openToLock(folder, name, user);
    if (fd < 0)
        return false;
    struct stat opened = {};
    bool removed = false;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == user &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        removed = ::unlinkat(folder, name, 0) == 0;
    ::close(fd);
    return removed;
}

// Removes from the folder alone (a link to it is followed; nothing below it
// is entered) the leftovers of killed writes: the entries' names and types
// are read, and only a hidden regular file that holds the writer's mark is
// looked at closely.
int sweep(const QString &folder)
{
    if (folder.isEmpty())
        return 0;
    const QByteArray path = QFile::encodeName(folder);
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    DIR *entries = ::fdopendir(fd);
    if (!entries) {
        ::close(fd);
        return 0;
    }
    int removed = 0;
    while (const dirent *entry = ::readdir(entries)) {
        const char *name = entry->d_name;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st = {};
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        // Links are never removed, whatever they lead to.
        if (type != DT_REG || name[0] != '.' || !std::strstr(name, Mark) ||
            !isTemporaryNameBytes(QByteArrayView(name)) || !removeIfStale(fd, name))
            continue;
        qCInfo(lcAtomicFile, "Removed %s/%s, left by a save that did not finish", path.constData(), name);
        ++removed;
    }
    ::closedir(entries);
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
    return QLatin1Char('.') + fileName + QLatin1String(Mark);
}

QString AtomicFile::newTemporaryName(const QString &fileName)
{
    return temporaryNamePrefix(fileName) + QFile::decodeName(newSuffix(QFile::encodeName(fileName)));
}

bool AtomicFile::hasRoomForTemporary(const QString &fileName)
{
    return QFile::encodeName(temporaryNamePrefix(fileName)).size() + SuffixLength <= qsizetype(NAME_MAX);
}

bool AtomicFile::isTemporaryName(const QString &fileName)
{
    return isTemporaryNameBytes(QFile::encodeName(fileName));
}

int AtomicFile::removeStaleTemporariesIn(const QString &folder)
{
    return sweep(folder);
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
                QFile::encodeName(target.absolutePath() + QLatin1Char('/') + newTemporaryName(target.fileName()));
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
