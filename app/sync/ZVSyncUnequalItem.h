#pragma once
// A one-way sync item: the changed files of its master device are pushed to
// the other (slave) device. Same id as the two-way item of the same pair and
// type, so the two never run at once.

#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncItem.h"

class ZVSyncUnequalItem : public ZVSyncItem
{
public:
    static std::shared_ptr<ZVSyncUnequalItem> itemWithDevice1Device2FileType(ZVSyncDevice *device1,
                                                                             ZVSyncDevice *device2, qint64 fileType);
    using ZVSyncItem::ZVSyncItem;
    Kind kind() const override { return Kind::Unequal; }

    ZVSyncDevice *masterDevice() const;
    void setMasterDevice(ZVSyncDevice *device);
    ZVSyncFileList changedFiles() const;
    void setChangedFiles(const ZVSyncFileList &files);
    // device2 when the master equals device1, device1 when it equals device2,
    // else none (device equality: equal UUIDs).
    ZVSyncDevice *slaveDevice() const;

private:
    QPointer<ZVSyncDevice> m_masterDevice;
    ZVSyncFileList m_changedFiles;
};
