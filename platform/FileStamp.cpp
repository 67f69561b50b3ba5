/*
 * Reduces a stat result to a comparable stamp, with file times and the wall clock put through one
 * nanosecond conversion so they can be subtracted.
 */
#include "platform/FileStamp.h"

#include <sys/stat.h>
#include <time.h>

namespace platform {

namespace {

qint64 nanoseconds(const struct timespec &time)
{
    // Widened before multiplying, so a narrower time_t cannot overflow: 2 s and 5 ns give
    // 2000000005.
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

FileStamp FileStamp::of(const struct stat &status)
{
    FileStamp stamp;
    stamp.device = quint64(status.st_dev);
    stamp.inode = quint64(status.st_ino);
    stamp.size = qint64(status.st_size);
    stamp.modifiedNs = nanoseconds(status.st_mtim);
    stamp.changedNs = nanoseconds(status.st_ctim);
    return stamp;
}

std::optional<FileStamp> FileStamp::ofPath(const QByteArray &path)
{
    struct stat status = {};
    if (::stat(path.constData(), &status) != 0)
        return std::nullopt;
    return of(status);
}

// Must stay on the real-time clock, because settledAt subtracts a file's change time from it.
qint64 FileStamp::nowNs()
{
    struct timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}

} // namespace platform
