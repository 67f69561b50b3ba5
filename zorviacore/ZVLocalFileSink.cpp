#include "zorviacore/ZVLocalFileSink.h"

#include "platform/Clock.h"
#include "platform/FilePlacement.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVConfinedTree.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVPlacementHook.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::Error;

namespace {
void setErrnoError(Error *error, const QString &path)
{
    if (!error)
        return;
    qint64 code = ZVDeviceError::IOFailure;
    if (errno == EACCES || errno == EPERM || errno == EROFS)
        code = ZVDeviceError::PermissionDenied;
    else if (errno == ENOENT || errno == ENOTDIR)
        code = ZVDeviceError::NotFound;
    else if (errno == EEXIST)
        code = ZVDeviceError::AlreadyExists;
    else if (errno == ENAMETOOLONG)
        code = ZVDeviceError::NameTooLong;
    else if (errno == ENOSPC || errno == EDQUOT)
        code = ZVDeviceError::HostStorageFull;
    *error = ZVDeviceError::errorWithCode(code, path);
}

// Making a temporary and locking it is one step for this process, and so is
// a sweep's look at one: a sweep here never finds a write of this process
// between the two.
QMutex &temporariesMutex()
{
    static QMutex mutex;
    return mutex;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the folder is due for a look for stale temporaries: at most once an
// hour per folder, so a transfer of many files reads the folder once.
bool dueForSweep(const QString &folder, qint64 now)
{
    constexpr qint64 SweepIntervalMs = 60 * 60 * 1000;
    static QMutex mutex;
    static QHash<QString, qint64> sweptAt;
    QMutexLocker lock(&mutex);
    const auto it = sweptAt.constFind(folder);
    if (it != sweptAt.constEnd() && now - *it >= 0 && now - *it < SweepIntervalMs)
        return false;
    if (sweptAt.size() >= 4096)
        sweptAt.clear();
    sweptAt.insert(folder, now);
    return true;
}
} // namespace

namespace {
// Removes our temporaries in the open folder that are older than a day.
void sweepTemporaries(int folderFd, qint64 now)
{
    // The listing gets a descriptor of its own (the caller's may be a
    // path-only one, which cannot be read); the caller's stays open.
    const int listed = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!dir) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    while (const struct dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!ZVLocalFileSink::isTemporaryName(name))
            continue;
        struct stat st = {};
        if (::fstatat(::dirfd(dir), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        const qint64 modifiedMs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
        if (now - modifiedMs > ZVLocalFileSink::StaleAfterMs)
            ::unlinkat(::dirfd(dir), name.constData(), 0);
    }
    ::closedir(dir);
}
} // namespace

bool ZVLocalFileSink::isTemporaryName(QByteArrayView name)
{
    // The prefix followed by a UUID as stringWithNewUUID writes it, and nothing else.
    const QByteArray prefix = TemporaryPrefix.toUtf8();
    if (!name.startsWith(prefix) || name.size() != prefix.size() + 36)
        return false;
    for (int i = 0; i < 36; ++i) {
        const char c = name.at(prefix.size() + i);
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

int ZVLocalFileSink::createLockedTemporary(int folderFd, QByteArray *name)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        *name = ZVConfinedTree::encodeName(TemporaryPrefix + NSStringZVPath::stringWithNewUUID());
        const QMutexLocker making(&temporariesMutex());
        const int fd =
            ::openat(folderFd, name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0)
            return -1;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK)
                return fd; // no locks on this file system
            // Another process's sweep took the fresh file for a leftover.
            ::close(fd);
            continue;
        }
        // That sweep may also have removed the name before the lock was
        // taken: the name must still lead to this file.
        struct stat opened = {};
        struct stat named = {};
        if (::fstat(fd, &opened) == 0 && ::fstatat(folderFd, name->constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameFile(opened, named))
            return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

bool ZVLocalFileSink::removeIfUnheld(int folderFd, const QByteArray &name)
{
    if (!isTemporaryName(name))
        return false;
    const QMutexLocker sweeping(&temporariesMutex());
    const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened = {};
    struct stat named = {};
    bool removed = false;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(folderFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(opened, named))
        removed = ::unlinkat(folderFd, name.constData(), 0) == 0;
    ::close(fd);
    return removed;
}

void ZVLocalFileSink::removeStaleTemporaries(const QString &folder)
{
    const qint64 now = platform::Clock::currentMSecsSinceEpoch();
    if (!dueForSweep(folder, now))
        return;
    const int fd = ::open(ZVConfinedTree::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    sweepTemporaries(fd, now);
    ::close(fd);
}

void ZVLocalFileSink::removeStaleTemporariesAt(int folderFd, const QString &folder)
{
    const qint64 now = platform::Clock::currentMSecsSinceEpoch();
    if (dueForSweep(folder, now))
        sweepTemporaries(folderFd, now);
}

std::unique_ptr<ZVByteSink> ZVLocalFileSink::open(const QString &finalPath, bool replace, const QDateTime &modified,
                                                  Error *error)
{
    const QString folder = QFileInfo(finalPath).absolutePath();
    removeStaleTemporaries(folder);
    const QString temp = folder + QLatin1Char('/') + TemporaryPrefix + NSStringZVPath::stringWithNewUUID();
    const int fd = ::open(ZVConfinedTree::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        setErrnoError(error, finalPath);
        return nullptr;
    }
    return std::unique_ptr<ZVByteSink>(new ZVLocalFileSink(fd, temp, finalPath, replace, modified));
}

ZVLocalFileSink::ZVLocalFileSink(int fd, QString temp, QString final, bool replace, QDateTime modified)
    : m_fd(fd), m_temp(std::move(temp)), m_final(std::move(final)), m_replace(replace), m_modified(std::move(modified))
{}

ZVLocalFileSink::~ZVLocalFileSink()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_committed)
        ::unlink(ZVConfinedTree::encodeName(m_temp).constData());
}

bool ZVLocalFileSink::write(const char *data, qint64 size, Error *error)
{
    while (size > 0) {
        const ssize_t done = ::write(m_fd, data, size_t(size));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            setErrnoError(error, m_final);
            return false;
        }
        data += done;
        size -= done;
    }
    return true;
}

bool ZVLocalFileSink::commit(Error *error)
{
    if (m_modified.isValid()) {
        const qint64 ms = m_modified.toMSecsSinceEpoch();
        const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(ms / 1000), long((ms % 1000) * 1000000)}};
        ::futimens(m_fd, times);
    }
    if (::close(m_fd) != 0) {
        m_fd = -1;
        setErrnoError(error, m_final);
        return false;
    }
    m_fd = -1;
    const QByteArray from = ZVConfinedTree::encodeName(m_temp);
    const QByteArray to = ZVConfinedTree::encodeName(m_final);
    ZVPlacementHook::call(ZVPlacementMoment::BeforePlace, m_final);
    int result = 0;
    if (m_replace) {
        result = ::rename(from.constData(), to.constData());
    } else {
        // A file that appeared under the final name meanwhile stays.
        result = platform::FilePlacement::place(AT_FDCWD, from.constData(), AT_FDCWD, to.constData());
    }
    if (result != 0) {
        setErrnoError(error, m_final);
        return false;
    }
    m_committed = true;
    return true;
}
