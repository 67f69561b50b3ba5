#include "sync/ZVSyncUnequalItem.h"

#include "sync/ZVSyncDevice.h"

ZVSyncUnequalItem ZVSyncUnequalItem::itemWithDevice1Device2FileType(ZVSyncDevice *device1, ZVSyncDevice *device2,
                                                                    int fileType)
{
    ZVSyncUnequalItem item;
    static_cast<ZVSyncItem &>(item) = ZVSyncItem::itemWithDevice1Device2FileType(device1, device2, fileType);
    return item;
}
