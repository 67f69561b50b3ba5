#include "zorviacore/ZVDeviceTransport.h"

#include "zorviacore/ZVDeviceError.h"

#include <cstring>

using platform::Error;

namespace {
void setUnsupported(Error *error)
{
    if (error)
        *error = ZVDeviceError::errorWithCode(ZVDeviceError::Unsupported);
}
} // namespace

bool ZVDeviceTransport::scanMediaLibraryInBlocks(ZVMediaKind kind, Error *error, const std::function<bool()> &cancelled,
                                                 const MediaBlockHandler &take)
{
    Error scanError;
    ZVFileList files = scanMediaLibrary(kind, &scanError, cancelled);
    if (scanError) {
        if (error)
            *error = scanError;
        return false;
    }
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

bool ZVDeviceTransport::moveAsideIntoTrash(const QString &path, const QString &keptCopy, Error *error)
{
    Q_UNUSED(path);
    Q_UNUSED(keptCopy);
    setUnsupported(error);
    return false;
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
        if (oneGot < oneBlock.size())
            return true;
    }
}
