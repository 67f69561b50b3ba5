#pragma once
// A one-way sync item: the changes of its master side (the files listed) are
// pushed to the other side. Same pair and identifier as the two-way item of
// the same devices and file type.

#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncItem.h"

#include <QList>
#include <QPointer>

class ZVSyncUnequalItem : public ZVSyncItem
{
public:
    static ZVSyncUnequalItem itemWithDevice1Device2FileType(ZVSyncDevice *device1, ZVSyncDevice *device2, int fileType);

    ZVSyncDevice *masterDevice() const { return m_masterDevice; }
    void setMasterDevice(ZVSyncDevice *device) { m_masterDevice = device; }
    ZVSyncFileList changedFiles() const { return m_changedFiles; }
    void setChangedFiles(const ZVSyncFileList &files) { m_changedFiles = files; }

private:
    QPointer<ZVSyncDevice> m_masterDevice;
    ZVSyncFileList m_changedFiles;
};
