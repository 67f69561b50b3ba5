/*
 * Guards the master device and its changed files with m_lock, held for one copy at a time, so the
 * two values are not read as a matching pair.
 */
#include "sync/ZVSyncUnequalItem.h"

#include "sync/ZVSyncDevice.h"

std::shared_ptr<ZVSyncUnequalItem>
ZVSyncUnequalItem::itemWithDevice1Device2FileType(ZVSyncDevice *device1, ZVSyncDevice *device2, qint64 fileType)
{
    return std::make_shared<ZVSyncUnequalItem>(device1, device2, fileType);
}

ZVSyncDevice *ZVSyncUnequalItem::masterDevice() const
{
    QMutexLocker locker(&m_lock);
    return m_masterDevice;
}

void ZVSyncUnequalItem::setMasterDevice(ZVSyncDevice *device)
{
    QMutexLocker locker(&m_lock);
    m_masterDevice = device;
}

ZVSyncFileList ZVSyncUnequalItem::changedFiles() const
{
    QMutexLocker locker(&m_lock);
    return m_changedFiles;
}

void ZVSyncUnequalItem::setChangedFiles(const ZVSyncFileList &files)
{
    QMutexLocker locker(&m_lock);
    m_changedFiles = files;
}

// Goes through masterDevice(), so the lock is free again before the devices are compared. No
// master set, or one destroyed since (QPointer turns null), gives none.
ZVSyncDevice *ZVSyncUnequalItem::slaveDevice() const
{
    ZVSyncDevice *master = masterDevice();
    if (!master)
        return nullptr;
    if (device1() && master->isEqual(device1()))
        return device2();
    if (device2() && master->isEqual(device2()))
        return device1();
    return nullptr;
}
