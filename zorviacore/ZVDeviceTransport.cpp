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
