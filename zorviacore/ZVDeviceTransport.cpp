/*
 * Supplies the default answers for a phone backend that lacks an optional feature, and the helpers
 * that compare and sample open files. The optional calls share one refusal: they set Unsupported
 * and return an empty, zero or false value. Comparing two descriptors goes from a check of their
 * metadata through read steps into the block comparison, which also takes streams that have no
 * descriptor.
 */
#include "zorviacore/ZVDeviceTransport.h"

#include "zorviacore/ZVDeviceError.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using platform::Error;

namespace {
// The caller may pass a null error; the empty or false return value is then its only sign of the
// refusal.
void setUnsupported(Error *error)
{
    if (error)
        *error = ZVDeviceError::errorWithCode(ZVDeviceError::Unsupported);
}
} // namespace

bool ZVDeviceTransport::scanMediaLibraryInBlocks(ZVMediaKind kind, Error *error, const std::function<bool()> &cancelled,
                                                 const MediaBlockHandler &take)
{
    // A local error tells a failed scan from an empty library even when the caller passed null.
    Error scanError;
    ZVFileList files = scanMediaLibrary(kind, &scanError, cancelled);
    if (scanError) {
        if (error)
            *error = scanError;
        return false;
    }
    // An empty library succeeds without a call to take.
    if (!files.isEmpty())
        take(files);
    return true;
}

QByteArray ZVDeviceTransport::artworkOfSong(const QString &path, Error *error)
{
    Q_UNUSED(path);
    setUnsupported(error);
    return {};
}

QVariantMap ZVDeviceTransport::photoSyncState(const QString &computer, Error *error)
{
    Q_UNUSED(computer);
    setUnsupported(error);
    return {};
}

bool ZVDeviceTransport::updatePhotoSyncState(const QString &computer, const QVariantMap &changes, Error *error)
{
    Q_UNUSED(computer);
    Q_UNUSED(changes);
    setUnsupported(error);
    return false;
}

QString ZVDeviceTransport::identityHashOfFile(const QString &path, Error *error)
{
    Q_UNUSED(path);
    setUnsupported(error);
    return {};
}

unsigned ZVDeviceTransport::itemTypeAt(const QString &path, Error *error)
{
    Q_UNUSED(path);
    setUnsupported(error);
    return 0;
}

bool ZVDeviceTransport::moveToTrash(const QString &path, Error *error)
{
    Q_UNUSED(path);
    setUnsupported(error);
    return false;
}

bool ZVDeviceTransport::moveAsideIntoTrash(const QString &path, const QString &keptCopy,
                                           const QString &expectedIdentity, Error *error)
{
    Q_UNUSED(path);
    Q_UNUSED(keptCopy);
    Q_UNUSED(expectedIdentity);
    setUnsupported(error);
    return false;
}

// The step holds only the descriptor's number, so the caller must keep fd open for as long as the
// step is used.
ZVByteSource::ReadStep ZVByteSource::readStepOf(int fd)
{
    return [fd](char *data, qint64 maxSize) -> qint64 {
        for (;;) {
            const ssize_t done = ::read(fd, data, size_t(maxSize));
            if (done >= 0 || errno != EINTR)
                return qint64(done);
        }
    };
}

std::optional<QByteArray> ZVByteSource::readHead(int fd, qint64 length)
{
    QByteArray head(length, Qt::Uninitialized);
    qint64 got = 0;
    // pread leaves the descriptor's own position alone. With length 100 and a 40-byte file, the
    // first pass gets 40 bytes, the second gets 0 and ends the loop, and the result is cut to 40.
    while (got < length) {
        const ssize_t n = ::pread(fd, head.data() + got, size_t(length - got), off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += n;
    }
    head.truncate(got);
    return head;
}

bool ZVByteSource::holdSameBytes(int fd, int otherFd)
{
    struct stat one = {};
    struct stat other = {};
    if (::fstat(fd, &one) != 0 || ::fstat(otherFd, &other) != 0 || !S_ISREG(one.st_mode) || !S_ISREG(other.st_mode) ||
        one.st_size != other.st_size)
        return false;
    return holdSameBytes(readStepOf(fd), readStepOf(otherFd));
}

bool ZVByteSource::holdSameBytes(const ReadStep &one, const ReadStep &other)
{
    QByteArray oneBlock(256 * 1024, Qt::Uninitialized);
    QByteArray otherBlock(oneBlock.size(), Qt::Uninitialized);
    // Fills the block unless the stream ends first: the two streams may
    // answer in steps of different sizes.
    const auto fill = [](const ReadStep &read, QByteArray &block) -> qint64 {
        qint64 got = 0;
        while (got < block.size()) {
            const qint64 n = read(block.data() + got, block.size() - got);
            if (n < 0)
                return -1;
            if (n == 0)
                break;
            got += n;
        }
        return got;
    };
    for (;;) {
        const qint64 oneGot = fill(one, oneBlock);
        const qint64 otherGot = fill(other, otherBlock);
        if (oneGot < 0 || oneGot != otherGot ||
            std::memcmp(oneBlock.constData(), otherBlock.constData(), size_t(oneGot)) != 0)
            return false;
        // A short block means both streams ended together. Two equal files of 600 KiB match in
        // rounds of 256, 256 and 88 KiB; at exactly 512 KiB a third round gets 0 bytes from each
        // and answers true.
        if (oneGot < oneBlock.size())
            return true;
    }
}
