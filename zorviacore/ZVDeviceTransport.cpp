#include "zorviacore/ZVDeviceTransport.h"

#include "zorviacore/ZVDeviceError.h"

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

bool ZVDeviceTransport::moveToTrash(const QString &path, Error *error)
{
    Q_UNUSED(path);
    setUnsupported(error);
    return false;
}
