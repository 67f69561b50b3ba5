#include "sync/ZVSyncFile.h"

#include "sync/ZVSyncDevice.h"
#include "zorviacore/ZVDeviceClient.h"

namespace {

// The path below a storage root, or null when the path is not inside it.
QString relativeTo(const QString &path, const QString &root)
{
    if (root.isEmpty())
        return {};
    const QString base = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return path.startsWith(base) ? path.mid(base.size()) : QString();
}

} // namespace

ZVSyncFile ZVSyncFile::transformFromFileClient(const ZVFilePtr &file, ZVDeviceClient *client)
{
    ZVSyncFile sync;
    if (!file)
        return sync;
    sync.m_path = file->path();
    sync.m_checksum = file->checksum();
    sync.m_size = file->size();
    sync.m_createdDate = file->createdDate();
    sync.m_modifiedDate = file->modifiedDate();
    sync.m_uniPath = file->uniPath();
    if (sync.m_uniPath.isEmpty() && client) {
        const ZVDirectoryFilePtr sdcard = client->sdcardRootDir();
        const ZVDirectoryFilePtr root = client->rootDir();
        const QString onCard = sdcard ? relativeTo(sync.m_path, sdcard->path()) : QString();
        const QString inside = root ? relativeTo(sync.m_path, root->path()) : QString();
        if (!onCard.isEmpty())
            sync.m_uniPath = ZVSyncDevice::mockSDCardDirPath() + onCard;
        else if (!inside.isEmpty())
            sync.m_uniPath = ZVSyncDevice::mockRootDirPath() + inside;
    }
    sync.m_metaData = ZVSyncFileMetaData::metaDataWithExtData(file->extData());
    return sync;
}
