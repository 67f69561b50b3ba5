/*
 * Answers two questions about photo sync from one start type, read anew from the sync manager on
 * each call.
 */
#include "photos/ZVPhotoViewController.h"

#include "sync/ZVSyncItem.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSynchManager.h"

namespace {

int photoStartType()
{
    const ZVSyncItemPtr item = ZVSyncItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(),
                                                                          ZVSyncPhoneDevice::sharedInstance(), 1);
    return ZVSynchManager::sharedManager()->getStartTypeWithItem(item);
}

} // namespace

// Start type 1 satisfies this test and 0 the next one, so both are never true for one value.
bool ZVPhotoViewController::isEnableAutoSync()
{
    return photoStartType() == 1;
}

bool ZVPhotoViewController::isNeedRemindEnableAutoSync()
{
    return photoStartType() == 0;
}
