#include "zorviacore/ZVLocalFileSink.h"

#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVConfinedTree.h"
#include "zorviacore/ZVDeviceError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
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
    *error = ZVDeviceError::errorWithCode(code, path);
}
} // namespace

std::unique_ptr<ZVByteSink> ZVLocalFileSink::open(const QString &finalPath, bool replace, const QDateTime &modified,
                                                  Error *error)
{
    const QString folder = QFileInfo(finalPath).absolutePath();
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
    int result = 0;
    if (m_replace) {
        result = ::rename(from.constData(), to.constData());
    } else {
        // A file that appeared under the final name meanwhile stays.
        result = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            result = ::link(from.constData(), to.constData());
            if (result == 0)
                ::unlink(from.constData());
        }
    }
    if (result != 0) {
        setErrnoError(error, m_final);
        return false;
    }
    m_committed = true;
    return true;
}
